// Takes verovio's engraver apart as its npm package ships it (one ES module
// whose wasm is a string inside it, the wasm's data holding every music
// font) into what the page serves: the module's JavaScript, which then
// compiles the wasm while it downloads, and the wasm with only the fonts the
// score uses. Each step checks the layout it expects and throws when the
// package's differs, so that a new release fails the build rather than the
// page.
import vm from 'node:vm';

// The glue's function that decodes the wasm from its string, and the one
// that instantiates it from those bytes.
const FIND_WASM = 'function findWasmBinary(){return binaryDecode(';
const INSTANTIATE =
  'async function instantiateAsync(binary,binaryFile,imports){return instantiateArrayBuffer(binaryFile,imports)}';
// In their place the glue asks its caller: createVerovioModule({ instantiate })
// where instantiate(imports) resolves to { instance, module }, as
// WebAssembly.instantiateStreaming does.
const FIND_NOTHING = 'function findWasmBinary(){}';
const INSTANTIATE_BY_CALLER =
  'async function instantiateAsync(binary,binaryFile,imports){return Module["instantiate"](imports)}';

// The embedded files that the score never reads: the music fonts other than
// Leipzig (verovio's default, which the worker draws with) and Bravura (which verovio loads first, whatever font it draws with), and the fonts'
// style sheets, which the worker leaves out of its SVG.
const UNUSED_FILE = /^\/data\/(?:(?:Gootville|Leland|Petaluma)(?:\/|\.xml$)|[^/]+\.css$)/;
// A file the engraver cannot start without, found to check the table.
const NEEDED_FILE = '/data/Leipzig.xml';

function fail(what) {
  throw new Error(`verovio's package is not laid out as web/listen/engraver.mjs expects: ${what}`);
}

function onlyIndexOf(text, part) {
  const at = text.indexOf(part);
  if (at < 0 || text.indexOf(part, at + 1) >= 0) fail(`"${part.slice(0, 40)}…" is not in the glue exactly once`);
  return at;
}

// The wasm's bytes from the glue's string: [start, end) of the literal in
// source, and the bytes its binaryDecode makes of it.
function wasmLiteral(source) {
  const start = onlyIndexOf(source, FIND_WASM) + FIND_WASM.length;
  const quote = source[start];
  if (quote !== "'" && quote !== '"') fail('the wasm is not a string literal');
  let end = start + 1;
  while (end < source.length && source[end] !== quote) end += source[end] === '\\' ? 2 : 1;
  end += 1;
  if (source.slice(end, end + 2) !== ')}') fail('the wasm string is not all that findWasmBinary decodes');
  // Only a string literal is evaluated: the text between two quotes.
  const text = vm.runInNewContext(source.slice(start, end));
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    bytes[i] = (~c >> 8) & c;
  }
  if (String.fromCharCode(...bytes.subarray(0, 8)) !== '\0asm\x01\0\0\0') fail('the string is not a wasm module');
  return { start: start - FIND_WASM.length, end: end + 2, bytes };
}

function readLeb(bytes, at) {
  let value = 0;
  let shift = 0;
  let byte;
  do {
    byte = bytes[at.pos++];
    value += (byte & 0x7f) * 2 ** shift;
    shift += 7;
  } while (byte & 0x80);
  return value;
}

function leb(value) {
  const out = [];
  do {
    let byte = value % 128;
    value = Math.floor(value / 128);
    if (value > 0) byte |= 0x80;
    out.push(byte);
  } while (value > 0);
  return out;
}

// Signed LEB128, for the i32.const of a segment's offset.
function sleb(value) {
  const out = [];
  for (;;) {
    const byte = value & 0x7f;
    value >>= 7;
    if ((value === 0 && !(byte & 0x40)) || (value === -1 && byte & 0x40)) return [...out, byte];
    out.push(byte | 0x80);
  }
}

// The module's sections: { id, start, end } with [start, end) the payload.
function sectionsOf(bytes) {
  const sections = [];
  const at = { pos: 8 };
  while (at.pos < bytes.length) {
    const id = bytes[at.pos++];
    const size = readLeb(bytes, at);
    sections.push({ id, start: at.pos, end: at.pos + size });
    at.pos += size;
  }
  if (at.pos !== bytes.length) fail('the wasm ends inside a section');
  return sections;
}

// The data section's segments: { offset, start, end }, each active in memory
// 0 at a constant offset (a passive one would be named by index in the code).
function segmentsOf(bytes, section) {
  const at = { pos: section.start };
  const count = readLeb(bytes, at);
  const segments = [];
  for (let i = 0; i < count; i++) {
    if (readLeb(bytes, at) !== 0 || bytes[at.pos++] !== 0x41) fail('a data segment is not active at a constant');
    const offset = readLeb(bytes, at);
    if (bytes[at.pos++] !== 0x0b) fail("a data segment's offset is not one constant");
    const length = readLeb(bytes, at);
    segments.push({ offset, start: at.pos, end: at.pos + length });
    at.pos += length;
  }
  if (at.pos !== section.end) fail('the data section holds more than its segments');
  return segments;
}

// The initial memory that the segments write, from address 0.
function memoryOf(bytes, segments) {
  const memory = new Uint8Array(Math.max(...segments.map((s) => s.offset + s.end - s.start)));
  for (const s of segments) memory.set(bytes.subarray(s.start, s.end), s.offset);
  return memory;
}

function cString(memory, address) {
  const end = memory.indexOf(0, address);
  return end < 0 ? '' : new TextDecoder().decode(memory.subarray(address, end));
}

// Emscripten's table of embedded files: { name, size, content } words
// (addresses and a byte count) in a row, ended by a 0 name. Found by the
// entry of NEEDED_FILE; returns its address and its files.
function embeddedFiles(memory) {
  const words = new DataView(memory.buffer, memory.byteOffset, memory.byteLength - (memory.byteLength % 4));
  const entryAt = (address) => {
    const name = words.getUint32(address, true);
    return {
      address: name,
      name: name > 0 && name < memory.length ? cString(memory, name) : '',
      size: words.getUint32(address + 4, true),
      content: words.getUint32(address + 8, true),
    };
  };
  const needed = new TextEncoder().encode(NEEDED_FILE + '\0');
  let entry = -1;
  for (let name = memory.indexOf(needed[0]); name >= 0 && entry < 0; name = memory.indexOf(needed[0], name + 1)) {
    if (!needed.every((b, i) => memory[name + i] === b)) continue;
    for (let a = 0; a + 12 <= words.byteLength; a += 4) {
      if (words.getUint32(a, true) === name) entry = a;
    }
  }
  if (entry < 0) fail(`no table of embedded files holds ${NEEDED_FILE}`);
  let start = entry;
  while (start >= 12 && entryAt(start - 12).name.startsWith('/data/')) start -= 12;
  const files = [];
  for (let a = start; words.getUint32(a, true) !== 0; a += 12) {
    const file = entryAt(a);
    if (!file.name.startsWith('/data/') || file.content + file.size > memory.length) {
      fail(`entry ${files.length} of the embedded files is not a file of /data`);
    }
    files.push(file);
  }
  return { start, files };
}

// [from, to) ranges of memory, merged and sorted.
function mergeRanges(ranges) {
  const sorted = [...ranges].sort((a, b) => a[0] - b[0]);
  const merged = [];
  for (const [from, to] of sorted) {
    const last = merged[merged.length - 1];
    if (last && from <= last[1]) last[1] = Math.max(last[1], to);
    else merged.push([from, to]);
  }
  return merged;
}

// The segment [offset, offset + length) less the ranges: its pieces.
function piecesOf(offset, length, ranges) {
  const pieces = [];
  let from = offset;
  for (const [a, b] of ranges) {
    if (b <= from || a >= offset + length) continue;
    if (a > from) pieces.push([from, a]);
    from = Math.max(from, b);
  }
  if (from < offset + length) pieces.push([from, offset + length]);
  return pieces;
}

function segmentBytes(memory, [from, to]) {
  return [0, 0x41, ...sleb(from), 0x0b, ...leb(to - from), ...memory.subarray(from, to)];
}

function sectionBytes(id, payload) {
  return [id, ...leb(payload.length), ...payload];
}

// The data section anew: each segment less the ranges, its first piece in
// its place and the others after the last segment, so that every segment
// keeps its index; and a data count section that counts them.
function rebuildData(bytes, sections, segments, memory, dropped) {
  const first = [];
  const later = [];
  for (const s of segments) {
    const pieces = piecesOf(s.offset, s.end - s.start, dropped);
    first.push(pieces.length > 0 ? segmentBytes(memory, pieces[0]) : segmentBytes(memory, [s.offset, s.offset]));
    for (const piece of pieces.slice(1)) later.push(segmentBytes(memory, piece));
  }
  const all = [...first, ...later];
  const data = Uint8Array.from(sectionBytes(11, [...leb(all.length), ...all.flat()]));
  const out = [bytes.subarray(0, 8)];
  for (const section of sections) {
    const whole = bytes.subarray(section.start - 1 - leb(section.end - section.start).length, section.end);
    if (section.id === 11) out.push(data);
    else if (section.id === 12) out.push(Uint8Array.from(sectionBytes(12, leb(all.length))));
    else out.push(whole);
  }
  return Buffer.concat(out);
}

// The wasm without the embedded files that the score never reads; returns
// { wasm, left: the names of the files left out, size: their bytes }.
function withoutUnusedFiles(bytes) {
  const sections = sectionsOf(bytes);
  const data = sections.filter((s) => s.id === 11);
  if (data.length !== 1) fail('the wasm has no single data section');
  const segments = segmentsOf(bytes, data[0]);
  const memory = memoryOf(bytes, segments);
  const { start, files } = embeddedFiles(memory);
  const kept = files.filter((f) => !UNUSED_FILE.test(f.name));
  const left = files.filter((f) => UNUSED_FILE.test(f.name));
  const dropped = mergeRanges(left.map((f) => [f.content, f.content + f.size]));
  for (const f of kept) {
    if (dropped.some(([a, b]) => f.content < b && a < f.content + f.size)) fail(`${f.name} shares bytes with a font`);
  }
  // The kept files' entries in a row, then the end of the table.
  const words = new DataView(memory.buffer, memory.byteOffset);
  kept.forEach((f, i) => {
    words.setUint32(start + 12 * i, f.address, true);
    words.setUint32(start + 12 * i + 4, f.size, true);
    words.setUint32(start + 12 * i + 8, f.content, true);
  });
  memory.fill(0, start + 12 * kept.length, start + 12 * files.length + 4);
  const wasm = rebuildData(bytes, sections, segments, memory, dropped);
  if (!WebAssembly.validate(wasm)) fail('the wasm without the unused fonts does not validate');
  return { wasm, left: left.map((f) => f.name), size: left.reduce((sum, f) => sum + f.size, 0) };
}

// source: the text of the package's dist/verovio-module.mjs. Returns
// { glue: that module taking its wasm from its caller, wasm: the bytes to
// serve, left, size: the embedded files left out and their bytes }; throws
// when the package is laid out otherwise.
export function splitEngraver(source) {
  const literal = wasmLiteral(source);
  let glue = source.slice(0, literal.start) + FIND_NOTHING + source.slice(literal.end);
  glue = glue.slice(0, onlyIndexOf(glue, INSTANTIATE)) + INSTANTIATE_BY_CALLER +
    glue.slice(onlyIndexOf(glue, INSTANTIATE) + INSTANTIATE.length);
  return { glue, ...withoutUnusedFiles(literal.bytes) };
}
