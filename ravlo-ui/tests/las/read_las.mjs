// Reads a LAS file with loaders.gl and prints its header and points as JSON on stdout.
// Usage: node read_las.mjs FILE
import {readFile} from 'node:fs/promises';
import {parse} from '@loaders.gl/core';
import {LASLoader} from '@loaders.gl/las';

const bytes = await readFile(process.argv[2]);
const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
const mesh = await parse(buffer, LASLoader, {las: {fp64: true, shape: 'mesh'}, worker: false});
const header = mesh.loaderData;
// Fields loaders.gl leaves out of its header, read from the public header layout.
const view = new DataView(buffer);
const pointsByReturn = [0, 1, 2, 3, 4].map((i) => view.getUint32(111 + 4 * i, true));
const positions = Array.from(mesh.attributes.POSITION.value);
console.log(JSON.stringify({
  signature: String.fromCharCode(...bytes.subarray(0, 4)),
  version: `${view.getUint8(24)}.${view.getUint8(25)}`,
  headerSize: view.getUint16(94, true),
  pointsOffset: header.pointsOffset,
  vlrCount: view.getUint32(100, true),
  pointsFormatId: header.pointsFormatId,
  pointsStructSize: header.pointsStructSize,
  pointsCount: header.pointsCount,
  pointsByReturn,
  scale: header.scale,
  offset: header.offset,
  mins: header.mins,
  maxs: header.maxs,
  positions,
}));
