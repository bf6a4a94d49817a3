// The page for every reader: axe-core's audit of what it shows before and
// after a press and with the score drawn, at a phone's width and a
// desktop's; the Play button's pressed state; and a song played where the
// audio never starts.
//   node --test tests/web/access.test.mjs
// Environment: SITE (the built site, build-web/site), CHROMIUM.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { test } from 'node:test';

import { problemsChecked, siteAndBrowser } from './browser.mjs';
import { openPage, press } from './drive.mjs';
import { SITE } from './songgen.mjs';

const AXE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const g_session = siteAndBrowser(SITE);
const g_problems = problemsChecked();

async function freshPage(t, options = {}) {
  const context = await g_session.browser.newContext(options);
  t.after(() => context.close());
  const page = await openPage(context, g_session.site.url, g_problems);
  await page.waitForFunction(() => document.getElementById('play').textContent === '再生');
  return page;
}

// axe's violations on the page as it is now, one line each: the rule and
// the elements it found.
async function violations(page) {
  // Evaluated through the protocol, which the page's Content-Security-Policy
  // does not cover, as an inline script would be.
  await page.evaluate(AXE);
  const found = await page.evaluate(async () => (await window.axe.run(document)).violations);
  return found.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
}

test('axe finds no violation when ready, after 生成 and with the score drawn, at 360 and 1280 px', async (t) => {
  for (const width of [360, 1280]) {
    const page = await freshPage(t, { viewport: { width, height: 800 } });
    // The score's own element is emptied at the press, so that a score
    // drawn is the new song's.
    assert.deepEqual(await violations(page), [], `${width} px, ready`);
    await press(page, 1000);
    assert.deepEqual(await violations(page), [], `${width} px, after 生成`);
    await page.waitForFunction(() => document.querySelectorAll('#score g.note').length === 256);
    assert.deepEqual(await violations(page), [], `${width} px, score drawn`);
  }
});

test('the score drawn is an image with a name', async (t) => {
  const page = await freshPage(t);
  await press(page, 1000);
  await page.waitForFunction(() => document.querySelectorAll('#score g.note').length === 256);
  const name = await page.locator('#score[role="img"]').getAttribute('aria-label', { timeout: 2000 });
  assert.ok(name?.trim(), 'no name');
});

test('the lyrics are put in the live region once a press, their syllables marked', async (t) => {
  const page = await freshPage(t);
  await page.evaluate(() => {
    window.lyricChanges = 0;
    new MutationObserver((records) => { window.lyricChanges += records.length; })
      .observe(document.getElementById('result'), { childList: true, subtree: true, characterData: true });
  });
  for (const seed of [1, 2]) {
    await press(page, seed);
    await page.waitForFunction(() => document.querySelectorAll('#score g.note').length === 256);
  }
  assert.deepEqual(await page.evaluate(() => [window.lyricChanges, document.querySelectorAll('#result .syllable').length > 0]),
                   [2, true]);
});

test('再生 is pressed while the song plays, and not once it stops', async (t) => {
  const page = await freshPage(t);
  const pressed = () => page.getAttribute('#play', 'aria-pressed');
  assert.equal(await pressed(), 'false');
  await press(page, 7);
  await page.click('#play');
  await page.waitForFunction(() => document.getElementById('play').textContent === '停止');
  assert.deepEqual([await pressed(), await page.getAttribute('#play', 'aria-busy')], ['true', null]);
  // One name for the toggle, whatever it shows: 再生, pressed or not.
  const toggle = (state) => page.getByRole('button', { name: '再生', exact: true, pressed: state }).getAttribute('id');
  assert.equal(await toggle(true), 'play');
  await page.click('#play');
  assert.deepEqual([await page.textContent('#play'), await pressed()], ['再生', 'false']);
  assert.equal(await toggle(false), 'play');
});

// Browsers whose audio context never runs: every context made is
// suspended at once, as one that a press made would be running, and its
// resume() is left pending, as where there is no sound device, or refused
// with the browser's words.
const SILENT_BROWSERS = [
  { name: 'resume() never settles', resume: '() => new Promise(() => {})', detail: null },
  { name: 'resume() refused', detail: 'no audio device',
    resume: '() => Promise.reject(new DOMException(\'no audio device\', \'NotAllowedError\'))' },
];

function silentAudio(resume) {
  return `{
    const Native = window.AudioContext;
    const suspend = Native.prototype.suspend;
    window.AudioContext = class extends Native {
      constructor(...args) {
        super(...args);
        suspend.call(this);
      }
    };
    Native.prototype.resume = ${resume};
  }`;
}

// Every context made is suspended at once and runs ms milliseconds after
// its resume() is first asked for.
function lateAudio(ms) {
  return `{
    const Native = window.AudioContext;
    const { suspend, resume } = Native.prototype;
    window.AudioContext = class extends Native {
      constructor(...args) {
        super(...args);
        suspend.call(this);
      }
      resume() {
        this.late ??= new Promise((done) => setTimeout(done, ${ms})).then(() => resume.call(this));
        return this.late;
      }
    };
  }`;
}

// With either voice: a song still being sung is no reason for silence, but
// a context that does not run is.
test('再生 where the audio never starts says why, and goes back to 再生', async (t) => {
  for (const c of SILENT_BROWSERS.flatMap((b) => ['sung', 'tone'].map((voice) => ({ ...b, voice })))) {
    const context = await g_session.browser.newContext();
    t.after(() => context.close());
    await context.addInitScript(silentAudio(c.resume));
    const page = await openPage(context, g_session.site.url, g_problems);
    await page.waitForFunction(() => document.getElementById('play').textContent === '再生');
    await page.waitForFunction(() => document.getElementById('voice').value === 'sung');
    await page.selectOption('#voice', c.voice);
    await press(page, 7);
    await page.click('#play');
    await page.waitForFunction(() => !document.getElementById('message').hidden);
    assert.equal(await page.textContent('#message-title'), '音を出せません', `${c.name}, ${c.voice}`);
    // What the user can do, in Japanese; the browser's own reason only in the closed detail.
    assert.match(await page.textContent('#message-text'), /^[^A-Za-z]*音を出す装置[^A-Za-z]*$/, `${c.name}, ${c.voice}`);
    assert.equal(await page.evaluate(() => document.querySelector('#message .failure-detail code')?.textContent ?? null),
                 c.detail, `${c.name}, ${c.voice}`);
    assert.deepEqual([await page.textContent('#play'), await page.getAttribute('#play', 'aria-pressed'),
                      await page.getAttribute('#play', 'aria-busy')], ['再生', 'false', null], `${c.name}, ${c.voice}`);
  }
});

// A context that runs only seconds after the press, as Firefox's and a
// Bluetooth output's may: 再生 stays 再生 and busy meanwhile, then the song
// plays from its start, with no word of silence.
test('再生 where the audio starts late waits for it, busy, and plays from the start', async (t) => {
  for (const voice of ['sung', 'tone']) {
    const context = await g_session.browser.newContext();
    t.after(() => context.close());
    await context.addInitScript(lateAudio(2500));
    const page = await openPage(context, g_session.site.url, g_problems);
    await page.waitForFunction(() => document.getElementById('voice').value === 'sung');
    await page.selectOption('#voice', voice);
    await press(page, 7);
    // The song's time read as 再生 turns into 停止, in the task that turns it.
    await page.evaluate(async () => {
      const { testHooks } = await import('./player.js');
      const play = document.getElementById('play');
      window.started = new Promise((resolve) => {
        const seen = new MutationObserver(() => {
          if (play.textContent !== '停止') return;
          seen.disconnect();
          resolve({ ...testHooks.playingNow(), message: document.getElementById('message').hidden });
        });
        seen.observe(play, { childList: true, characterData: true, subtree: true });
      });
    });
    await page.click('#play');
    const starting = await page.evaluate(() => ['textContent', 'aria-busy', 'aria-pressed'].map((name) => {
      const play = document.getElementById('play');
      return name === 'textContent' ? play.textContent : play.getAttribute(name);
    }));
    assert.deepEqual(starting, ['再生', 'true', 'false'], voice);
    const first = await page.evaluate(() => window.started);
    assert.equal(first.message, true, `${voice}: no message`);
    assert.ok(first.time < 0.5, `${voice}: the song at ${first.time} s when it starts`);
    await page.waitForSelector('#score g.note.playing');
    await page.click('#play');
  }
});
// The contrast of each control's border against the panel around it, in
// both colour schemes: WCAG asks 3:1 of what shows a control.
test('the controls\' borders stand 3:1 against the panel, light and dark', async (t) => {
  for (const colorScheme of ['light', 'dark']) {
    const page = await freshPage(t, { colorScheme });
    const ratios = await page.evaluate(() => {
      const luminance = (color) => {
        const [r, g, b] = color.match(/[\d.]+/g).slice(0, 3).map((c) => {
          const v = Number(c) / 255;
          return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const contrast = (a, b) => {
        const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
        return (hi + 0.05) / (lo + 0.05);
      };
      const controls = ['key-down', 'key-up', 'seed', 'voice', 'source'].map((id) => document.getElementById(id))
        .concat([document.querySelector('label[for="open-file"]')]);
      return controls.map((element) => {
        const panel = getComputedStyle(element.closest('.panel')).backgroundColor;
        return [element.id || element.textContent, contrast(getComputedStyle(element).borderTopColor, panel)];
      });
    });
    for (const [control, ratio] of ratios) assert.ok(ratio >= 3, `${colorScheme}: ${control} ${ratio.toFixed(2)}:1`);
  }
});
