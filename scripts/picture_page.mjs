// The page after one press of 「生成」 on the bundled example, its score
// drawn, as a PNG of a phone-sized view.
//
//   node scripts/picture_page.mjs SITE OUT.png
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', 'tests', 'web', 'package.json'));
const { chromium } = require('playwright-core');
const { serveSite } = await import(pathToFileURL(path.join(here, '..', 'tests', 'web', 'site_server.mjs')));
const chromiumPath = () => process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();

const [siteRoot, out] = process.argv.slice(2);
const site = await serveSite(siteRoot);
const browser = await chromium.launch({ executablePath: chromiumPath(), headless: true,
                                        args: ['--disable-gpu', '--disable-background-networking'] });
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(site.url);
  await page.waitForSelector('html[data-ready]');
  await page.click('#generate');
  await page.waitForSelector('#score svg', { timeout: 120000 });
  await page.screenshot({ path: out });
} finally {
  await browser.close();
  await site.close();
}
