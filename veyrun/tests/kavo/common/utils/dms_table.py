#!/usr/bin/python3
"""Writes the DMS table: a double's bits in hex, a blank, its DMS text computed exactly with
fractions from the number's shortest decimal text (Python's repr). Deterministic."""
import random
import struct
from fractions import Fraction


def exact_text(value):
    whole = value.numerator // value.denominator
    rest = value - whole
    text = str(whole)
    if rest:
        text += '.'
        while rest:
            rest *= 10
            digit = rest.numerator // rest.denominator
            text += str(digit)
            rest -= digit
    return text


def dms(x):
    if x < 0:
        return '-' + dms(-x)
    d = Fraction(repr(x))
    g = d.numerator // d.denominator
    f = d - g
    m, s = 0, Fraction(0)
    if f:
        m = (f * 60).numerator // (f * 60).denominator
        s = (f * 60 - m) * 60
    seconds = exact_text(s)
    if s < 10:
        seconds = '0' + seconds
    return '%03d:%02d:%s' % (g, m, seconds)


rng = random.Random(51)
values = [120.5, 114.123456, 0.0001, 1 / 3, -10.25, 1000.0, 1e-7, 180.0, -0.5, -9.75, 5.25,
          0.0, 22.6083333, 114.0666667, 116.3, 89.99999999999999, -179.999999]
for _ in range(600):
    digits = rng.randint(1, 15)
    x = round(rng.uniform(-360, 360), rng.randint(0, 12))
    values.append(float('%.*g' % (digits, x)))
for x in values:
    print(struct.pack('>d', x).hex(), dms(x))
