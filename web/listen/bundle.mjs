// Bundles the score view, with its libraries, into OUTDIR as score.js and
// score-worker.js (ES modules), so that the site
// loads nothing from another origin, with the engraver's wasm beside them as
// verovio.wasm (see engraver.mjs); and writes OUTDIR/THIRD_PARTY.txt, the
// name, version and licence text of every package bundled. The libraries
// and esbuild come from LIBS, where scripts/web-libs.sh installed this
// folder's package-lock.json.  Usage: node bundle.mjs LIBS OUTDIR
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import path from 'node:path';
import { splitEngraver } from './engraver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const [libs, outdir] = process.argv.slice(2).map((p) => path.resolve(p));
if (!outdir) {
  console.error('usage: node bundle.mjs LIBS OUTDIR');
  process.exit(2);
}
const modules = path.join(libs, 'node_modules');

// Libraries of another lock file would make a site that its pins do not describe.
const lockOf = (dir) => {
  const file = path.join(dir, 'package-lock.json');
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : null;
};
if (!fs.existsSync(path.join(modules, '.package-lock.json')) || lockOf(libs) !== lockOf(here)) {
  console.error(`bundle.mjs: ${libs} does not hold the libraries of web/listen/package-lock.json: ` +
                'run scripts/web-libs.sh');
  process.exit(1);
}
const { build } = createRequire(path.join(libs, 'package.json'))('esbuild');

// The engraver's module as the worker imports it, its wasm served apart.
const engraver = path.join(modules, 'verovio/dist/verovio-module.mjs');
const { glue, wasm } = splitEngraver(fs.readFileSync(engraver, 'utf8'));
fs.mkdirSync(outdir, { recursive: true });
fs.writeFileSync(path.join(outdir, 'verovio.wasm'), wasm);
const engraverGlue = {
  name: 'engraver-glue',
  setup(build) {
    build.onLoad({ filter: /verovio-module\.mjs$/ }, (args) => {
      if (args.path !== engraver) throw new Error(`verovio/wasm is ${args.path}, not ${engraver}`);
      return { contents: glue, loader: 'js' };
    });
  },
};

const { metafile } = await build({
  metafile: true,
  plugins: [engraverGlue],
  entryPoints: ['score.js', 'score-worker.js'].map((name) => path.join(here, name)),
  outdir,
  bundle: true,
  nodePaths: [modules],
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

// Licences that a package names but does not carry, and what it carries
// besides its code: the music fonts in the engraver's data.
const EXTRA_LICENCES = {
  verovio: [
    ['GNU Lesser General Public License, version 3', '/usr/share/common-licenses/LGPL-3'],
    ['GNU General Public License, version 3 (which the LGPL extends)', '/usr/share/common-licenses/GPL-3'],
    ['SIL Open Font License 1.1: the music fonts (Leipzig and Bravura) in its data',
     path.join(here, 'licenses/OFL-1.1.txt')],
  ],
};

const packages = new Map();
for (const input of Object.keys(metafile.inputs)) {
  const match = input.match(/node_modules\/((?:@[^/]+\/)?[^/]+)\//);
  if (match) packages.set(match[1], path.join(modules, match[1]));
}
const sections = [...packages].sort().map(([name, dir]) => {
  const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8'));
  const texts = fs.readdirSync(dir).filter((f) => /^(licen[cs]e|copying)/i.test(f)).sort()
    .map((f) => fs.readFileSync(path.join(dir, f), 'utf8').trim());
  for (const [title, file] of EXTRA_LICENCES[name] ?? []) {
    texts.push(`${title}:\n\n${fs.readFileSync(file, 'utf8').trim()}`);
  }
  if (texts.length === 0) throw new Error(`${name} carries no licence text`);
  const source = manifest.repository?.url ?? manifest.repository ?? manifest.homepage ?? '';
  return `${name} ${manifest.version} (${manifest.license})${source ? `\nSource: ${source}` : ''}\n\n${texts.join('\n\n')}`;
});
const rule = `\n\n${'='.repeat(72)}\n\n`;
fs.writeFileSync(path.join(outdir, 'THIRD_PARTY.txt'),
  'The libraries in score.js, score-worker.js and verovio.wasm, with their\n' +
  'licences.\n' +
  'The engraver (LGPL) is verovio.wasm, with its JavaScript in score-worker.js: the npm\n' +
  "package's build, its wasm taken out of the package's script, and the music fonts\n" +
  "that the page does not draw with (Gootville, Leland, Petaluma) and the fonts' style\n" +
  "sheets left out of its data, by web/listen/engraver.mjs in this program's source.\n" +
  'A build of verovio of your own, laid out as that package, takes their place when\n' +
  'web/listen/bundle.mjs is run over it.' + rule + sections.join(rule) + '\n');
