// How the site reaches a browser: a first visit that fetches each file
// once, a small first view, the two servers' caching and encoded copies,
// the manifest's icons, and what the page says of its service worker.
//   node --test tests/web/delivery.test.mjs
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { test } from 'node:test';

import { problemsChecked, siteAndBrowser } from './browser.mjs';
import { offerUpdate, openPage, watch } from './drive.mjs';
import { serveSite, SUB_PATH } from './site_server.mjs';
import { REPO, SITE } from './songgen.mjs';

const READY_TEXT = 'オフラインでも使えるようになりました。';
const FIRST_VIEW_MOST = 80 * 1024;  // bytes, gzip

const g_session = siteAndBrowser(SITE);
const g_problems = problemsChecked();

// The files a site's page fetched before it was ready, relative to url.
async function firstViewFiles(page, url) {
  return page.evaluate((base) => {
    const ready = performance.getEntriesByName('randomsong:ready')[0].startTime;
    const entries = [...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource')];
    return entries.filter((entry) => entry.startTime <= ready)
      .map((entry) => new URL(entry.name).pathname.slice(new URL(base).pathname.length) || 'index.html');
  }, url);
}

const gzipSize = (name) => {
  const file = path.join(SITE, name);
  return fs.statSync(fs.existsSync(`${file}.gz`) ? `${file}.gz` : file).size;
};

// A server of its own, for a log of this test's requests alone, and a
// fresh browser context; both closed after the test t.
async function freshSite(t) {
  const site = await serveSite(SITE);
  const context = await g_session.browser.newContext();
  t.after(async () => {
    await context.close();
    await site.close();
  });
  return { site, context };
}

test('a first visit fetches each file of the site once, and its first view is small', async (t) => {
  const { site, context } = await freshSite(t);
  const page = await openPage(context, site.url, g_problems);
  const firstView = await firstViewFiles(page, site.url);
  await page.waitForSelector('html[data-offline="ready"]');

  const whole = new Map();
  for (const { name, status } of site.log) {
    if (status === 200) whole.set(name, (whole.get(name) ?? 0) + 1);
  }
  assert.deepEqual([...whole].filter(([, count]) => count > 1), [], 'fetched whole more than once');
  // The worker keeps every file of its list: each came whole once.
  const kept = [...fs.readFileSync(path.join(SITE, 'sw.js'), 'utf8').matchAll(/^ {2}'\.\/(.+)',$/gm)]
    .map((m) => m[1]);
  assert.deepEqual(kept.filter((name) => !whole.has(name)), [], 'kept but never fetched whole');

  // Each preload is the request the page uses: asked once.
  const preloaded = await page.evaluate(() => Array.from(
    document.querySelectorAll('link[rel=modulepreload], link[rel=preload]'), (link) => link.getAttribute('href')));
  const asked = (name) => firstView.filter((seen) => seen === name).length;
  assert.deepEqual(preloaded.map((name) => [name, asked(name)]), preloaded.map((name) => [name, 1]));
  for (const name of ['page.js', 'listen.js', 'engine-glue.js', 'engine.wasm']) {
    assert.ok(preloaded.includes(name), `${name} preloaded`);
  }
  const bytes = firstView.reduce((sum, name) => sum + gzipSize(name), 0);
  assert.ok(bytes <= FIRST_VIEW_MOST, `first view ${bytes} bytes gzip: ${firstView.join(' ')}`);
});

// The scripts' server, started as scripts/web.sh starts it, at a free port:
// resolves to { url, stop }.
async function servePython() {
  const child = spawn('/usr/bin/python3', [path.join(REPO, 'scripts/serve-site.py'), '--port', '0', SITE],
                      { stdio: ['ignore', 'pipe', 'ignore'] });
  const line = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (out.includes('\n')) resolve(out);
    });
    child.on('exit', (code) => reject(new Error(`serve-site.py exited with ${code}`)));
  });
  return {
    url: line.match(/http:\/\/\S+/)[0],
    stop: () => new Promise((resolve) => {
      child.on('exit', resolve);
      child.kill();
    }),
  };
}

// GET url with headers: { status, headers, body } as sent, nothing decoded.
function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

// A request of a file with an Accept-Encoding, and the copy it must get:
// the suffix of the file sent ('' the file itself) and its type.
const ENCODING_CASES = [
  { name: 'engine.wasm', accept: 'gzip, deflate, br', suffix: '.br', type: 'application/wasm' },
  { name: 'engine.wasm', accept: 'gzip', suffix: '.gz', type: 'application/wasm' },
  { name: 'engine.wasm', accept: 'br;q=0, gzip;q=0.5', suffix: '.gz', type: 'application/wasm' },
  { name: 'engine.wasm', accept: '', suffix: '', type: 'application/wasm' },
  { name: 'manifest.webmanifest', accept: 'br', suffix: '.br', type: 'application/manifest+json' },
  { name: 'page.js', accept: 'gzip, br', suffix: '.br', type: 'text/javascript' },
  { name: '', accept: 'gzip', suffix: '.gz', type: 'text/html', file: 'index.html' },
  { name: 'icons/randomsong-192.png', accept: 'gzip, br', suffix: '', type: 'image/png' },
];

async function checkServer(base) {
  const etags = new Set();
  for (const c of ENCODING_CASES) {
    const label = `${c.name || '(folder)'} for "${c.accept}"`;
    const sent = await get(base + c.name, { 'Accept-Encoding': c.accept });
    const encoding = { '': undefined, '.br': 'br', '.gz': 'gzip' }[c.suffix];
    assert.equal(sent.status, 200, label);
    assert.equal(sent.headers['content-encoding'], encoding, label);
    assert.ok(sent.headers['content-type'].startsWith(c.type), `${label}: ${sent.headers['content-type']}`);
    assert.equal(sent.headers['cache-control'], 'no-cache', label);
    assert.ok(Buffer.compare(sent.body, fs.readFileSync(path.join(SITE, (c.file ?? c.name) + c.suffix))) === 0,
              `${label}: the bytes of the file${c.suffix}`);
    const varies = fs.existsSync(path.join(SITE, `${c.file ?? c.name}.gz`));
    assert.equal(sent.headers.vary, varies ? 'Accept-Encoding' : undefined, label);
    const { etag } = sent.headers;
    assert.match(etag ?? '', /^"[^"]+"$/, label);
    if (c.name === 'engine.wasm' && c.accept !== 'gzip') etags.add(etag);

    const again = await get(base + c.name, { 'Accept-Encoding': c.accept, 'If-None-Match': etag });
    assert.deepEqual([again.status, again.body.length, again.headers.etag], [304, 0, etag], `${label} again`);
    const other = await get(base + c.name, { 'Accept-Encoding': c.accept, 'If-None-Match': '"other"' });
    assert.equal(other.status, 200, `${label} with another ETag`);
  }
  // Each copy of a file has its own ETag: a cache never mixes them.
  assert.equal(etags.size, 3, 'engine.wasm\'s three copies');
  for (const name of ['missing.js', '..%2F..%2Fetc%2Fpasswd', '../../etc/passwd']) {
    assert.notEqual((await get(base + name)).status, 200, name);
  }
}

test('both servers send the encoded copies with ETag, no-cache and 304', async (t) => {
  await t.test('the tests\' server', async () => {
    const site = await serveSite(SITE);
    try {
      await checkServer(site.url);
    } finally {
      await site.close();
    }
  });
  await t.test('scripts/serve-site.py', async () => {
    const server = await servePython();
    try {
      await checkServer(server.url);
    } finally {
      await server.stop();
    }
  });
});

test('the manifest names the site and its icons at their sizes, one for masks', async (t) => {
  const manifest = JSON.parse(fs.readFileSync(path.join(SITE, 'manifest.webmanifest'), 'utf8'));
  assert.equal(typeof manifest.id, 'string');
  const pngs = manifest.icons.filter((icon) => icon.type === 'image/png');
  for (const size of ['192x192', '512x512']) {
    assert.ok(pngs.some((icon) => icon.sizes === size && (icon.purpose ?? 'any') === 'any'), size);
  }
  assert.ok(pngs.some((icon) => icon.purpose === 'maskable'), 'a maskable icon');

  const context = await g_session.browser.newContext();
  t.after(() => context.close());
  const page = await openPage(context, g_session.site.url, g_problems);
  // Each icon as the browser decodes it: its size, and for a maskable one
  // whether its corners are painted (a mask may show them).
  const drawn = await page.evaluate(async (icons) => Promise.all(icons.map(async ({ src, purpose }) => {
    const image = await createImageBitmap(await (await fetch(src)).blob());
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context2d = canvas.getContext('2d');
    context2d.drawImage(image, 0, 0);
    const corner = context2d.getImageData(0, 0, 1, 1).data[3];
    return { src, purpose, sizes: `${image.width}x${image.height}`, opaqueCorner: corner === 255 };
  })), pngs);
  for (const [icon, seen] of pngs.map((icon, i) => [icon, drawn[i]])) {
    assert.equal(seen.sizes, icon.sizes, icon.src);
    if (icon.purpose === 'maskable') assert.ok(seen.opaqueCorner, `${icon.src}: full bleed`);
  }
});

test('"ready offline" only on the first install; an update reloads every open page', async (t) => {
  const { site, context } = await freshSite(t);
  const first = await context.newPage();
  watch(first, site.url, g_problems);
  await first.goto(site.url);
  await first.waitForSelector('html[data-offline="ready"]');
  await first.waitForFunction(() => navigator.serviceWorker.controller);
  assert.equal(await first.textContent('#offline-status'), READY_TEXT);
  // The worker taking over this first page does not reload it.
  assert.equal(await first.evaluate(() => performance.getEntriesByType('navigation')[0].type), 'navigate');

  const second = await openPage(context, site.url, g_problems);
  await second.waitForSelector('html[data-offline="ready"]');
  assert.equal(await second.textContent('#offline-status'), '');

  await offerUpdate(site, SITE, [second, first]);
  // Accepted in one page, the update reloads both.
  await Promise.all([first.waitForEvent('load'), second.waitForEvent('load'), second.click('#reload')]);
  for (const page of [first, second]) {
    await page.waitForSelector('html[data-offline="ready"]');
    assert.equal(await page.textContent('#offline-status'), '', 'nothing said after an update');
  }
});
