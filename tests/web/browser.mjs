// Debian's Chromium driven by playwright-core, for the tests and the
// benchmark: the browser from CHROMIUM, else the first chromium on PATH.
// Playwright starts it with a fresh profile of its own.
import fs from 'node:fs';
import path from 'node:path';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

import { serveSite } from './site_server.mjs';

export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, 'chromium');
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set CHROMIUM)');
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    // The sandbox cannot start as root.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
}

// The site at root served and the browser started before the tests of a
// file, then started(session) if given, and both closed after them: the
// object returned holds { site, browser } once the tests run.
export function siteAndBrowser(root, started = async () => {}) {
  const session = { site: null, browser: null };
  before(async () => {
    session.site = await serveSite(root);
    session.browser = await launchBrowser();
    await started(session);
  });
  after(async () => {
    await session.browser?.close();
    await session.site?.close();
  });
  return session;
}
