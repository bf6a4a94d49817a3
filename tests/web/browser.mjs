// Debian's browsers for the tests and the benchmark, each with a fresh
// profile of its own: Chromium driven by playwright-core, Firefox ESR by
// puppeteer-core over WebDriver BiDi (Debian has no geckodriver), and
// WebKitGTK's MiniBrowser by selenium-webdriver through WebKitWebDriver, on
// a virtual display of its own. A browser comes from its variable (CHROMIUM,
// FIREFOX, MINIBROWSER), else from Debian's place for it.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, before } from 'node:test';
import { chromium } from 'playwright-core';

import { serveSite } from './site_server.mjs';
import { noSoundEnv, soundEnv } from './sound.mjs';

// Inside a chroot no browser can make its sandbox as root; users are not root.
const AS_ROOT = process.getuid?.() === 0;
// The longest any start, load, script or wait may take: the only clock of
// the tests, generous enough for a small machine that other work keeps busy.
export const WAIT_MS = 120000;

function onPath(name, variable) {
  if (process.env[variable]) return process.env[variable];
  for (const dir of (process.env.PATH ?? '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  throw new Error(`no ${name} on PATH (see scripts/packages-test.txt, or set ${variable})`);
}

// Debian's Chromium: CHROMIUM, else the first chromium on PATH.
export const chromiumPath = () => onPath('chromium', 'CHROMIUM');

// The environment of a browser with sound 'sink' (the tests' own server
// and its null sink, started for the run) or 'none' (no sound server).
async function browserEnv(sound) {
  return { ...process.env, ...(sound === 'none' ? noSoundEnv() : await soundEnv()) };
}

// Every context of the browser waits up to WAIT_MS for what it is asked.
// playwright mutes Chromium unless audible (a benchmark that records the
// sink needs its sound).
export async function launchBrowser({ sound = 'sink', audible = false } = {}) {
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    env: await browserEnv(sound),
    ignoreDefaultArgs: audible ? ['--mute-audio'] : [],
    headless: true,
    chromiumSandbox: !AS_ROOT,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (...options) => {
    const context = await newContext(...options);
    context.setDefaultTimeout(WAIT_MS);
    return context;
  };
  return browser;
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

// The list that the pages of a test file report their console errors and
// requests to other origins into (drive.mjs's watch), checked empty once the
// file's tests are done.
export function problemsChecked() {
  const problems = [];
  after(() => {
    assert.deepEqual(problems, [], 'console errors or requests to other origins');
  });
  return problems;
}

// Besides puppeteer's own: nothing that reaches out on its own (updates,
// connectivity and captive-portal checks, telemetry, remote settings, DNS
// over HTTPS, prefetching).
const FIREFOX_PREFS = {
  'app.update.enabled': false,
  'app.update.auto': false,
  'app.shield.optoutstudies.enabled': false,
  'browser.discovery.enabled': false,
  'browser.region.update.enabled': false,
  'browser.safebrowsing.update.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'extensions.blocklist.enabled': false,
  'messaging-system.rsexperimentloader.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'network.dns.disablePrefetch': true,
  'network.prefetch-next': false,
  'network.trr.mode': 5,
  'toolkit.telemetry.enabled': false,
  'toolkit.telemetry.server': '',
  'toolkit.telemetry.unified': false,
};

// The drivers of Firefox and WebKit are loaded by the tests that use them.
export async function launchFirefox({ sound = 'sink' } = {}) {
  const { default: puppeteer } = await import('puppeteer-core');
  const env = await browserEnv(sound);
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: onPath('firefox-esr', 'FIREFOX'),
    headless: true,
    timeout: WAIT_MS,
    // Past the longest wait inside the page (waitFor's WAIT_MS), so that a
    // wait that runs out says so rather than the protocol timing out first.
    protocolTimeout: 2 * WAIT_MS,
    extraPrefsFirefox: AS_ROOT ? { ...FIREFOX_PREFS, 'security.sandbox.content.level': 0 } : FIREFOX_PREFS,
    env: AS_ROOT ? { ...env, MOZ_DISABLE_CONTENT_SANDBOX: '1' } : env,
  });
}

function miniBrowserPath() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  // Debian's multiarch folder, /usr/lib/x86_64-linux-gnu on amd64.
  const found = fs.readdirSync('/usr/lib')
    .map((dir) => path.join('/usr/lib', dir, 'webkit2gtk-4.1/MiniBrowser'))
    .find((candidate) => fs.existsSync(candidate));
  if (!found) throw new Error('no MiniBrowser (apt-get install webkit2gtk-driver, or set MINIBROWSER)');
  return found;
}

// Resolves with what started() resolves to, or fails after WAIT_MS saying what.
function within(what, started) {
  let timer;
  const late = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: not started within ${WAIT_MS} ms`)), WAIT_MS);
  });
  return Promise.race([started, late]).finally(() => clearTimeout(timer));
}

// Starts a program and resolves once ready(program) does; it fails if the
// program ends first. The program is killed with the test process.
function startProgram(what, file, args, options, ready) {
  const program = spawn(file, args, options);
  const stop = () => program.kill();
  process.once('exit', stop);
  program.once('exit', () => process.removeListener('exit', stop));
  const ended = new Promise((resolve, reject) => {
    program.once('error', reject);
    program.once('exit', (code, signal) => reject(new Error(`${what} ended (${signal ?? code})`)));
  });
  return within(what, Promise.race([ended, ready(program)]).then((value) => ({ program, value })))
    .catch((error) => {
      stop();
      throw error;
    });
}

// An X server on a display no one uses, which it names on descriptor 3.
function startXvfb() {
  return startProgram('Xvfb', 'Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'],
                      { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] },
                      (xvfb) => new Promise((resolve) => {
                        let text = '';
                        xvfb.stdio[3].on('data', (data) => {
                          text += data;
                          if (text.includes('\n')) resolve(`:${text.trim()}`);
                        });
                      }));
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer().once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Resolves once the driver at url answers its status request; asks no
// more after WAIT_MS.
async function answering(url) {
  for (const end = Date.now() + WAIT_MS; Date.now() < end;) {
    try {
      if ((await fetch(`${url}/status`)).ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// WebKitWebDriver on a free port and a display of its own: { driver, close }.
async function launchWebKit({ sound = 'sink' } = {}) {
  const { Builder } = await import('selenium-webdriver');
  const xvfb = await startXvfb();
  const port = await freePort();
  const env = {
    ...await browserEnv(sound),
    DISPLAY: xvfb.value,
    // No accessibility bus to wait for where no session bus runs.
    NO_AT_BRIDGE: '1',
    ...(AS_ROOT ? { WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1' } : {}),
  };
  const url = `http://127.0.0.1:${port}`;
  let server;
  try {
    server = await startProgram('WebKitWebDriver', 'WebKitWebDriver', [`--port=${port}`],
                                { stdio: 'ignore', env }, () => answering(url));
  } catch (error) {
    xvfb.program.kill();
    throw error;
  }
  const stop = () => {
    server.program.kill();
    xvfb.program.kill();
  };
  try {
    const driver = await within('MiniBrowser', new Builder().usingServer(url).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': { binary: miniBrowserPath(), args: ['--automation'] },
    }).build());
    await driver.manage().setTimeouts({ script: WAIT_MS, pageLoad: WAIT_MS });
    return { driver, close: () => driver.quit().finally(stop) };
  } catch (error) {
    stop();
    throw error;
  }
}

// One page in engine ('chromium', 'firefox' or 'webkit'), with options.sound
// and options.audible as launchBrowser's and options.viewport ({ width, height } in CSS pixels,
// the window's size in WebKit; the engine's own size when absent), behind the few
// calls that the tests of every engine make, each bounded by WAIT_MS:
// goto(url), reload(), evaluate(fn, arg) and waitFor(fn, arg) with fn run
// in the page (waitFor until it returns true), click(selector),
// type(selector, text) as keys pressed, close().
export async function openTab(engine, options = {}) {
  const { viewport } = options;
  if (engine === 'chromium') return playwrightTab(await launchBrowser(options), viewport);
  if (engine === 'firefox') return puppeteerTab(await launchFirefox(options), viewport);
  if (engine === 'webkit') return seleniumTab(await launchWebKit(options), viewport);
  throw new Error(`no engine ${engine}`);
}

export const ENGINES = ['chromium', 'firefox', 'webkit'];

async function playwrightTab(browser, viewport) {
  const page = await (await browser.newContext(viewport ? { viewport } : {})).newPage();
  page.setDefaultTimeout(WAIT_MS);
  return {
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitFor: (fn, arg) => page.waitForFunction(fn, arg, { timeout: WAIT_MS }),
    click: (selector) => page.click(selector),
    type: (selector, text) => page.locator(selector).pressSequentially(text),
    close: () => browser.close(),
  };
}

async function puppeteerTab(browser, viewport) {
  const page = await browser.newPage();
  if (viewport) await page.setViewport(viewport);
  page.setDefaultTimeout(WAIT_MS);
  return {
    goto: (url) => page.goto(url),
    reload: () => page.reload(),
    evaluate: (fn, arg) => page.evaluate(fn, arg),
    waitFor: (fn, arg) => page.waitForFunction(fn, { timeout: WAIT_MS, polling: 100 }, arg),
    click: (selector) => page.click(selector),
    type: (selector, text) => page.type(selector, text),
    close: () => browser.close(),
  };
}

async function seleniumTab({ driver, close }, viewport) {
  const { By } = await import('selenium-webdriver');
  if (viewport) await driver.manage().window().setRect(viewport);
  // selenium runs a function's text with the arguments given, and waits for
  // the promise it returns.
  const evaluate = (fn, arg) => driver.executeScript(fn, arg);
  return {
    goto: (url) => driver.get(url),
    reload: () => driver.navigate().refresh(),
    evaluate,
    waitFor: (fn, arg) => driver.wait(async () => (await evaluate(fn, arg)) === true, WAIT_MS,
                                      `waited ${WAIT_MS} ms for ${fn}`),
    click: async (selector) => (await driver.findElement(By.css(selector))).click(),
    type: async (selector, text) => (await driver.findElement(By.css(selector))).sendKeys(text),
    close,
  };
}
