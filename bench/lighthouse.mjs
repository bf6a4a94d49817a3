// The browser edition audited by Lighthouse (mobile preset: a mid-range
// phone on a slow 4G line, simulated) in Debian's Chromium, served as a
// static host serves it. Not a test: it reports the scores against their
// targets, and the audits that cost points.
//
// usage: node bench/lighthouse.mjs [--rounds N]
//   (after cmake --build --preset web and npm ci --prefix bench/lighthouse;
//    SITE and CHROMIUM as for the tests)
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

import { chromiumPath } from '../tests/web/browser.mjs';
import { serveSite } from '../tests/web/site_server.mjs';
import { REPO, SITE } from '../tests/web/songgen.mjs';
import { median } from './stats.mjs';

const TARGETS = { performance: 98, accessibility: 100 };
const roundsAt = process.argv.indexOf('--rounds');
const ROUNDS = roundsAt > 0 ? Number(process.argv[roundsAt + 1]) : 3;

// Lighthouse lives in a folder of its own: the tests do not need it.
const lighthouseDir = path.join(REPO, 'bench/lighthouse');
const fromLighthouse = createRequire(path.join(lighthouseDir, 'package.json'));
const importFromLighthouse = (name) => import(pathToFileURL(fromLighthouse.resolve(name)).href);

const { default: lighthouse } = await importFromLighthouse('lighthouse');
const chromeLauncher = await importFromLighthouse('chrome-launcher');


// One cold audit: the category scores (0 to 100) and the audits below 1.
async function audit(url) {
  const chrome = await chromeLauncher.launch({
    chromePath: chromiumPath(),
    chromeFlags: ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync',
                  ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  try {
    const { lhr } = await lighthouse(url, {
      port: chrome.port, output: 'json', logLevel: 'error',
      onlyCategories: Object.keys(TARGETS),
    });
    const scores = Object.fromEntries(Object.keys(TARGETS)
      .map((name) => [name, Math.round(lhr.categories[name].score * 100)]));
    const missed = Object.values(lhr.audits)
      .filter((entry) => entry.score !== null && entry.score < 1 && entry.scoreDisplayMode !== 'informative')
      .map((entry) => `${entry.id} (${entry.displayValue ?? entry.score})`);
    return { scores, missed, metrics: lhr.audits.metrics?.details?.items?.[0] ?? {} };
  } finally {
    await chrome.kill();
  }
}

const site = await serveSite(SITE);
try {
  const rounds = [];
  for (let round = 0; round < ROUNDS; round += 1) rounds.push(await audit(site.url));
  console.log(`Lighthouse ${fromLighthouse('lighthouse/package.json').version}, mobile preset, ${ROUNDS} cold audits (median)`);
  for (const [name, target] of Object.entries(TARGETS)) {
    const score = median(rounds.map((round) => round.scores[name]));
    console.log(`  ${name.padEnd(14)} ${String(score).padStart(3)}  (target >= ${target}: ${score >= target ? 'met' : 'MISSED'})`);
  }
  const metrics = rounds[0].metrics;
  for (const name of ['firstContentfulPaint', 'largestContentfulPaint', 'totalBlockingTime', 'speedIndex']) {
    if (metrics[name] !== undefined) console.log(`  ${name.padEnd(24)} ${Math.round(metrics[name])} ms (first audit)`);
  }
  const missed = [...new Set(rounds.flatMap((round) => round.missed))];
  if (missed.length > 0) console.log(`  audits below full marks: ${missed.join(', ')}`);
} finally {
  await site.close();
}
