// Bundles the player and the score view, with their libraries, into OUTDIR
// as player.js, score.js and score-worker.js (ES modules), so that the site
// loads nothing from another origin.  Usage: node bundle.mjs OUTDIR
import { build } from 'esbuild';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const here = path.dirname(fileURLToPath(import.meta.url));
const outdir = process.argv[2];
if (!outdir) {
  console.error('usage: node bundle.mjs OUTDIR');
  process.exit(2);
}

await build({
  entryPoints: ['player.js', 'score.js', 'score-worker.js'].map((name) => path.join(here, name)),
  outdir,
  bundle: true,
  format: 'esm',
  platform: 'browser',
  target: 'es2022',
  minify: true,
  charset: 'utf8',
  legalComments: 'none',
  // The engraver's module reaches for node's modules only when it runs
  // under node.
  external: ['node:*'],
  logLevel: 'warning',
});
