// Writes NAME.br and NAME.gz beside each text, wasm and voice file of a site, for a
// server that sends them to a browser that takes the encoding (see the
// README); one left from a file no longer there is removed. A file whose
// two are newer than it is left as it is.  Usage: node compress.mjs SITE_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

// The voice too: a third of its bytes go.
const COMPRESSED = /\.(html|js|mjs|css|json|webmanifest|wasm|svg|txt|htsvoice)$/;
// Node's own, read by node and never asked for by a browser.
const LEFT_OUT = new Set(['package.json']);

const site = process.argv[2];
if (!site) {
  console.error('usage: node compress.mjs SITE_DIR');
  process.exit(2);
}

function filesUnder(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    return entry.isDirectory() ? filesUnder(full) : [full];
  });
}

const encoders = {
  '.br': (bytes) => zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }),
  '.gz': (bytes) => zlib.gzipSync(bytes, { level: zlib.constants.Z_BEST_COMPRESSION }),
};

const isUpToDate = (file, made) =>
  fs.existsSync(made) && fs.statSync(made).mtimeMs >= fs.statSync(file).mtimeMs;

for (const file of filesUnder(site)) {
  const suffix = path.extname(file);
  if (suffix in encoders) {
    if (!fs.existsSync(file.slice(0, -suffix.length))) fs.rmSync(file);
    continue;
  }
  if (!COMPRESSED.test(file) || LEFT_OUT.has(path.relative(site, file))) continue;
  for (const [made, encode] of Object.entries(encoders)) {
    if (!isUpToDate(file, file + made)) fs.writeFileSync(file + made, encode(fs.readFileSync(file)));
  }
}
