// The browser edition's engine in node: the time to load it, the time of
// one generate() on the bundled example (the whole call: source in, the
// three files and the texts out), and the sizes a page fetches.
//
// usage: node bench/engine_node.mjs [SITE_DIR]   (default build-web/site)
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';
import { gzipSync } from 'node:zlib';

const site = resolve(process.argv[2] ?? 'build-web/site');
const source = readFileSync(new URL('../examples/source.txt', import.meta.url));

const loadStart = performance.now();
const { loadEngine } = await import(pathToFileURL(join(site, 'engine.js')).href);
const engine = await loadEngine({ wasmBinary: readFileSync(join(site, 'engine.wasm')) });
const loadMs = performance.now() - loadStart;

// Rounds of 200 calls, each round's mean; the median of the rounds.
const rounds = [];
for (let round = 0; round < 15; round += 1) {
  const start = performance.now();
  for (let i = 0; i < 200; i += 1) engine.generate(source, round * 200 + i, i % 12);
  rounds.push((performance.now() - start) / 200);
}
rounds.sort((a, b) => a - b);

const size = (name) => {
  const bytes = readFileSync(join(site, name));
  return `${name} ${bytes.length} bytes (${gzipSync(bytes, { level: 9 }).length} gzip)`;
};
console.log(`load: ${loadMs.toFixed(1)} ms`);
console.log(`generate(): ${(rounds[7] * 1000).toFixed(0)} µs per call (median of 15 rounds of 200;`
            + ` fastest ${(rounds[0] * 1000).toFixed(0)}, slowest ${(rounds[14] * 1000).toFixed(0)})`);
console.log(size('engine.wasm'));
console.log(size('engine-glue.js'));
console.log(size('engine.js'));
