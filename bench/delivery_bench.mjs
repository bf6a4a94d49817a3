// The first visit's bytes on the wire as scripts/web.sh serves the site
// (scripts/serve-site.py): a cold visit in headless Chromium until the page
// works offline, then each file it fetched whole asked again of the same
// server as a browser taking no encoding, gzip and brotli would. Reports
// the requests (whole and 304), and the bytes of the first view (what the
// page fetched before it was ready) and of the whole visit. Not a test: it
// reports figures.
//
// usage: node bench/delivery_bench.mjs
//   (after cmake --build --preset web and npm ci --prefix tests/web; SITE,
//    CHROMIUM as for the tests)
import { spawn } from 'node:child_process';
import http from 'node:http';
import path from 'node:path';

import { launchBrowser } from '../tests/web/browser.mjs';
import { REPO, SITE } from '../tests/web/songgen.mjs';

const ENCODINGS = { raw: 'identity', gzip: 'gzip', brotli: 'br' };
const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KB`;

// Starts the server; resolves to { url, log, stop }: log holds its access
// log's requests as { name, status } as they arrive.
async function startServer() {
  const child = spawn('/usr/bin/python3', [path.join(REPO, 'scripts/serve-site.py'), '--port', '0', SITE]);
  const log = [];
  let partLine = '';
  child.stderr.on('data', (chunk) => {
    const text = partLine + chunk;
    const end = text.lastIndexOf('\n') + 1;
    for (const m of text.slice(0, end).matchAll(/"GET \/(\S*) HTTP\/[\d.]+" (\d+)/g)) {
      log.push({ name: m[1] || 'index.html', status: Number(m[2]) });
    }
    partLine = text.slice(end);
  });
  const url = await new Promise((resolve, reject) => {
    child.stdout.once('data', (chunk) => resolve(String(chunk).match(/http:\/\/\S+/)[0]));
    child.once('exit', (code) => reject(new Error(`serve-site.py exited with ${code}`)));
  });
  return { url, log, stop: () => child.kill() };
}

// The body bytes the server sends from url to a browser that accepts encoding.
function bodySize(url, encoding) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: { 'Accept-Encoding': encoding }, agent: false }, (response) => {
      let size = 0;
      response.on('data', (chunk) => { size += chunk.length; });
      response.on('end', () => resolve(size));
    }).on('error', reject);
  });
}

async function sizes(url, names) {
  const totals = {};
  for (const [label, encoding] of Object.entries(ENCODINGS)) {
    totals[label] = 0;
    for (const name of names) totals[label] += await bodySize(url + name, encoding);
  }
  return totals;
}

async function firstVisit(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector('html[data-ready]');
  const firstView = await page.evaluate((base) => {
    const ready = performance.getEntriesByName('randomsong:ready')[0].startTime;
    return performance.getEntriesByType('resource').filter((entry) => entry.startTime <= ready)
      .map((entry) => new URL(entry.name).pathname.slice(new URL(base).pathname.length));
  }, url);
  await page.waitForSelector('html[data-offline="ready"]', { timeout: 300000 });
  await context.close();
  return ['index.html', ...firstView];
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const firstView = await firstVisit(browser, server.url);
  // The access log's lines arrive after their responses: let the last in.
  await new Promise((resolve) => setTimeout(resolve, 200));
  const whole = server.log.filter((r) => r.status === 200).map((r) => r.name);
  const revalidated = server.log.filter((r) => r.status === 304).length;
  const twice = whole.filter((name, i) => whole.indexOf(name) !== i);
  console.log(`first visit (${server.url}, cold): ${server.log.length} requests, ${whole.length} whole, ` +
              `${revalidated} answered 304; fetched whole twice: ${twice.length ? twice.join(' ') : 'none'}`);
  for (const [label, names] of [['first view', firstView], ['whole visit', whole]]) {
    const bytes = await sizes(server.url, names);
    console.log(`${label} (${names.length} files): ` +
                Object.entries(bytes).map(([encoding, size]) => `${encoding} ${kb(size)}`).join(', '));
  }
} finally {
  await browser.close();
  server.stop();
}
