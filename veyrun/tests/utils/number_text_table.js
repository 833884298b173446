// Writes the number-text table: the bits of a double in hex, a blank, and JavaScript's own
// String(x) with the ".0" and "-0.0" rules of our fields and files. Deterministic.
'use strict';
const view = new DataView(new ArrayBuffer(8));
const bits = (x) => { view.setFloat64(0, x); return view.getBigUint64(0).toString(16).padStart(16, '0'); };
const text = (x) => {
  if (Object.is(x, -0)) return '-0.0';
  const s = String(x);
  return /^-?\d+$/.test(s) ? s + '.0' : s;
};
const values = [0, -0, NaN, Infinity, -Infinity, 500000, 298.2572221, 0.9996, 1e-7, 1.5e21, 1e21,
  999999999999999900000, 1e-6, 0.000001, 9.999999999999999e-7, 5e-324, 1.7976931348623157e308,
  0.1, 0.3333333333333333, 123456789012345680000, 12.0, -12.5, 2500000.123, 6378137, 1e300, -1e-300];
let seed = 12345;
const next = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; };
for (let i = 0; i < 400; ++i) {
  const magnitude = Math.pow(10, Math.floor(next() * 60) - 30);
  const x = (next() - 0.5) * magnitude;
  values.push(x, Math.round(x * 1000) / 1000, Math.round(x));
}
for (let i = 0; i < 200; ++i) {
  view.setBigUint64(0, BigInt(Math.floor(next() * 2 ** 31)) << 32n | BigInt(Math.floor(next() * 2 ** 32)));
  const x = view.getFloat64(0);
  if (Number.isFinite(x)) values.push(x);
}
process.stdout.write(values.map((x) => bits(x) + ' ' + text(x)).join('\n') + '\n');
