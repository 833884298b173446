"""Writes the XOR checksum of every fixture sentence, computed apart from the app's code.

Each input line is a sentence body (the text between "$" and "*"); each output line is the
body, a tab and its two lower-case hexadecimal digits.
"""
import functools
import operator
import sys


def checksum(body: str) -> str:
    return "%02x" % functools.reduce(operator.xor, body.encode("ascii"), 0)


def main(source: str, target: str) -> int:
    with open(source, encoding="ascii") as lines:
        bodies = [line.rstrip("\n") for line in lines if line.strip()]
    with open(target, "w", encoding="ascii") as out:
        for body in bodies:
            out.write("%s\t%s\n" % (body, checksum(body)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
