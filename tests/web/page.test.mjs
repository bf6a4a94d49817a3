// The page as a user meets it: the keys and the scale's names, the first
// visit, the keyboard and the order of Tab, persistence, large and dropped
// files, offline use, the layout and the song in view after a press, the
// link that makes a song again, 共有, and the last song kept.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { problemsChecked, siteAndBrowser, WAIT_MS } from './browser.mjs';
import { assertSongFiles, offerUpdate, openFile, openPage, press, shown, watch } from './drive.mjs';
import { KEY_NAMES, SCALES } from './keys.mjs';
import { serveSite } from './site_server.mjs';
import { cp932Text, REPO, SITE, songgen } from './songgen.mjs';

const EXAMPLE = fs.readFileSync(path.join(REPO, 'examples/source.txt'));
const SCREENSHOTS = path.join(path.dirname(SITE), 'screenshots');
const SMALL = Buffer.from('さくら\r\nきょうは\r\nはれ\r\n', 'utf8');

const g_session = siteAndBrowser(SITE);
const g_problems = problemsChecked();

async function freshPage(options = {}) {
  const context = await g_session.browser.newContext({ acceptDownloads: true, ...options });
  return { context, page: await openPage(context, g_session.site.url, g_problems) };
}

function assertSameSong(s, expected, label) {
  assertSongFiles(s, expected, label);
  assert.equal(s.result, cp932Text(expected.lyrics), `${label}: result`);
}

test('the twelve keys: the dialog\'s labels and scales, stepping round both ways', async () => {
  const { context, page } = await freshPage();
  const seen = [];
  for (let i = 0; i <= 12; ++i) {
    seen.push([await page.textContent('#key-name'), await page.textContent('#scale')]);
    await page.click('#key-up');
  }
  const expected = [...KEY_NAMES.map((name, k) => [name, SCALES[k]]), [KEY_NAMES[0], SCALES[0]]];
  assert.deepEqual(seen, expected);
  await page.click('#key-down');
  await page.click('#key-down');
  assert.deepEqual([await page.textContent('#key-name'), await page.textContent('#scale')],
                   [KEY_NAMES[11], SCALES[11]]);
  await context.close();
});

// The numbers stay the dialog's; the names beside them are the score's
// spelling, and only the key's name is announced when the key changes.
test('音階 names its notes, and a key step is announced as the key alone', async () => {
  const { context, page } = await freshPage();
  const names = [];
  for (let i = 0; i < 12; ++i) {
    names.push(await page.textContent('#scale-names'));
    await page.click('#key-up');
  }
  assert.deepEqual([names[0], names[1], names[4]], ['A3 C4 D4 E4 G4 A4 C5 D5 ', 'B♭3 D♭4 E♭4 F4 A♭4 B♭4 D♭5 E♭5 ',
                                                    'B3 C♯4 E4 F♯4 G♯4 B4 C♯5 ']);
  names.forEach((text, k) => assert.equal(text.split(' ').length, SCALES[k].split(' ').length, `key ${k}`));
  // Each live region whose content a step of the key changes.
  const announced = await page.evaluate(() => {
    const live = (node) => node.closest?.('[aria-live]:not([aria-live="off"]), output, [role="status"], [role="alert"], [role="log"]');
    const watcher = new MutationObserver(() => {});
    watcher.observe(document.body, { childList: true, subtree: true, characterData: true });
    // The step's handler changes the labels before click() returns.
    document.getElementById('key-up').click();
    const records = watcher.takeRecords();
    watcher.disconnect();
    const element = (node) => (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement);
    return [...new Set(records.map((r) => live(element(r.target))?.id).filter(Boolean))];
  });
  assert.deepEqual(announced, ['key-name']);
  assert.equal(await page.getByRole('status', { name: '調' }).getAttribute('id'), 'key-name');
  await context.close();
});

test('a first visit holds the example, which gives the CP932 file\'s song', async () => {
  const { context, page } = await freshPage();
  assert.equal(await page.inputValue('#source'), cp932Text(EXAMPLE).replaceAll('\r\n', '\n'));
  await press(page, 1000);
  const expected = songgen(EXAMPLE, 1000, 0);
  assertSameSong(await shown(page), expected, 'example');
  await page.click('#downloads-menu');
  for (const [id, name, bytes] of [['download-lyrics', 'tmp.txt', expected.lyrics],
                                   ['download-song', 'random.mid', expected.midi],
                                   ['download-score', 'random.musicxml', expected.musicxml]]) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.click(`#${id}`)]);
    assert.equal(download.suggestedFilename(), name);
    assert.ok(fs.readFileSync(await download.path()).equals(bytes), name);
  }
  await context.close();
});

test('keyboard only: Tab order, Enter and Space, focus always visible', async () => {
  const { context, page } = await freshPage();
  const focused = () => page.evaluate(() => {
    const element = document.activeElement;
    // The file picker is drawn by its label.
    const drawn = element.id === 'open-file' ? element.nextElementSibling : element;
    const style = getComputedStyle(drawn);
    // The lyrics' one stop is a syllable's.
    return { id: element.id || element.className, outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
  });
  const tabThrough = async (ids) => {
    for (const id of ids) {
      await page.keyboard.press('Tab');
      assert.deepEqual(await focused(), { id, outline: true });
    }
  };
  await tabThrough(['key-down', 'key-up']);
  await page.keyboard.press('Enter');
  assert.equal(await page.textContent('#key-name'), KEY_NAMES[1]);
  await tabThrough(['seed']);
  await page.keyboard.type('4242');
  await tabThrough(['generate']);
  await page.keyboard.press('Space');
  let s = await shown(page);
  assertSameSong(s, songgen(EXAMPLE, 4242, 1), 'Space');
  assert.equal(s.seed, '4242');

  await page.keyboard.press('Enter');
  s = await shown(page);
  assert.notEqual(s.seed, '4242');
  assertSameSong(s, songgen(EXAMPLE, Number(s.seed), 1), 'Enter');
  // The sung song's link comes once the singer has sung it whole.
  await page.waitForSelector('#download-voice[href]', { state: 'attached', timeout: 2 * WAIT_MS });
  await tabThrough(['downloads-menu']);
  await page.keyboard.press('Enter');
  await tabThrough(['download-lyrics', 'download-song', 'download-score', 'download-ust', 'download-voice', 'share', 'syllable', 'voice',
                    'play', 'print-score', 'score', 'source', 'open-file']);
  await page.keyboard.press('Shift+Tab');
  assert.equal((await focused()).id, 'source');
  await context.close();
});

test('every control has a name for assistive technology; the result is a polite live region', async () => {
  const { context, page } = await freshPage();
  const named = [
    ['button', '- 調を半音下げる', 'key-down'], ['button', '+ 調を半音上げる', 'key-up'],
    ['button', '生成', 'generate'], ['textbox', 'シード', 'seed'],
    ['textbox', '元の文（source.txt）', 'source'], ['status', '結果出力', 'result'], ['combobox', '声', 'voice'],
  ];
  for (const [role, name, id] of named) {
    assert.equal(await page.getByRole(role, { name, exact: true }).getAttribute('id'), id, name);
  }
  assert.equal(await page.getByLabel('ファイルを開く…').getAttribute('id'), 'open-file');
  assert.equal(await page.title(), 'ホロミナ2.0');
  assert.equal(await page.getAttribute('html', 'lang'), 'ja');
  assert.equal(await page.getAttribute('#result', 'aria-live'), 'polite');
  assert.equal(await page.getAttribute('#message', 'role'), 'alert');
  await context.close();
});

test('the seed field: a typed seed makes its song again; one that is no 32-bit number is refused', async () => {
  const { context, page } = await freshPage();
  await openFile(page, SMALL);
  const cases = [
    { seed: '4294967295', song: true }, { seed: '0', song: true }, { seed: ' 77 ', song: true },
    { seed: '4294967296', song: false }, { seed: '-1', song: false }, { seed: '12a', song: false },
  ];
  for (const c of cases) {
    const before = await shown(page);
    await press(page, c.seed);
    const s = await shown(page);
    if (c.song) {
      assertSameSong(s, songgen(SMALL, Number(c.seed), 0), c.seed);
      assert.equal(s.message, null, c.seed);
    } else {
      assert.equal(s.message?.title, 'シードが使えません', c.seed);
      assert.deepEqual({ ...s, message: null }, { ...before, message: null, seed: c.seed }, c.seed);
      assert.equal(await page.getAttribute('#seed', 'aria-invalid'), 'true', c.seed);
      assert.equal(await page.getByRole('textbox', { name: 'シード', description: /0 から 4294967295/ }).getAttribute('id'),
                   'seed', c.seed);
    }
  }
  // Typing mends the seed: the field no longer says it is wrong.
  await page.fill('#seed', '5');
  assert.deepEqual([await page.getAttribute('#seed', 'aria-invalid'), await page.getAttribute('#seed', 'aria-describedby')],
                   [null, 'seed-hint']);
  await context.close();
});

test('the source is kept between visits: typed text, or an opened file\'s bytes', async () => {
  const { context, page } = await freshPage();
  await page.fill('#source', 'あいう\nかきく\n');
  await page.reload();
  await page.waitForSelector('html[data-ready]');
  assert.equal(await page.inputValue('#source'), 'あいう\nかきく\n');

  const cp932 = Buffer.from([0x82, 0xa0, 0x82, 0xa2, 0x0d, 0x0a, 0x82, 0xa9, 0x82, 0xab, 0x0d, 0x0a]);
  await openFile(page, cp932, 'kana.txt');
  await page.reload();
  await page.waitForSelector('html[data-ready]');
  assert.match(await page.textContent('#source-origin'), /kana\.txt.*12 バイト/);
  assert.equal(await page.inputValue('#source'), 'あい\nかき\n');
  await press(page, 8);
  assertSameSong(await shown(page), songgen(cp932, 8, 0), 'kept file');

  // Editing the file's text makes the text the source, as UTF-8.
  await page.fill('#source', 'あい\nかき\nさ\n');
  assert.equal(await page.textContent('#source-origin'), '');
  await press(page, 8);
  assertSameSong(await shown(page), songgen(Buffer.from('あい\nかき\nさ\n'), 8, 0), 'edited text');
  await context.close();
});

test('a 50 MB file is refused at once, in Japanese; the source and the song stay and the page goes on', async () => {
  const { context, page } = await freshPage();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'randomsong-large-'));
  const large = path.join(folder, 'large.txt');
  try {
    fs.writeFileSync(large, Buffer.alloc(50 * 1024 * 1024, 0x41));
    await openFile(page, SMALL, 'small.txt');
    await press(page, 5);
    const before = await shown(page);
    await page.setInputFiles('#open-file', large);
    await page.waitForSelector('#message:not([hidden])');
    const s = await shown(page);
    assert.deepEqual(s.message, { title: 'source.txt読み込み失敗',
                                  text: 'source.txt が大きすぎます：52428800 バイト（10000 バイトまでです）' });
    assert.deepEqual({ ...s, message: null }, { ...before, message: null });
    assert.match(await page.textContent('#source-origin'), /small\.txt/);
    // Dropped on the page, the same.
    await page.evaluate(() => { document.getElementById('message').hidden = true; });
    const transfer = await page.evaluateHandle(() => {
      const data = new DataTransfer();
      data.items.add(new File([new ArrayBuffer(50 * 1024 * 1024)], 'dropped.txt', { type: 'text/plain' }));
      return data;
    });
    await page.dispatchEvent('footer', 'drop', { dataTransfer: transfer });
    await page.waitForSelector('#message:not([hidden])');
    assert.deepEqual(await shown(page), s);
    await press(page, 5);
    assertSameSong(await shown(page), songgen(SMALL, 5, 0), 'the earlier source');
    await page.click('#key-up');
    assert.equal(await page.textContent('#key-name'), KEY_NAMES[1]);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
  await context.close();
});

test('a file dropped anywhere on the page is taken as saved', async () => {
  const { context, page } = await freshPage();
  const utf16 = Buffer.from('\ufeffさくら\r\nは\u309aれ\r\n', 'utf16le');
  const transfer = await page.evaluateHandle((bytes) => {
    const data = new DataTransfer();
    data.items.add(new File([new Uint8Array(bytes)], 'dropped.txt', { type: 'text/plain' }));
    return data;
  }, [...utf16]);
  await page.dispatchEvent('footer', 'drop', { dataTransfer: transfer });
  await page.waitForFunction(() => document.getElementById('source-origin').textContent.includes('dropped.txt'));
  assert.equal(await page.inputValue('#source'), 'さくら\nは\u309aれ\n');
  await press(page, 21);
  assertSameSong(await shown(page), songgen(utf16, 21, 0), 'dropped');
  await context.close();
});

// A page of a server of its own, once its service worker keeps the site.
async function offlineReadyPage() {
  const site = await serveSite(SITE);
  const context = await g_session.browser.newContext();
  const page = await context.newPage();
  watch(page, site.url, g_problems);
  await page.goto(site.url);
  await page.waitForSelector('html[data-offline="ready"]');
  return { site, context, page };
}

test('after one visit the page works with the network gone, and offers a newer version', async () => {
  const { site, context, page } = await offlineReadyPage();
  assert.equal(await page.textContent('#offline-status'), 'オフラインでも使えるようになりました。');

  await offerUpdate(site, SITE, [page]);
  await Promise.all([page.waitForEvent('load'), page.click('#reload')]);
  await page.waitForSelector('html[data-ready]');

  await site.close();
  await context.setOffline(true);
  await page.reload();
  await page.waitForSelector('html[data-ready]');
  await openFile(page, SMALL);
  await press(page, 3);
  assertSameSong(await shown(page), songgen(SMALL, 3, 0), 'offline');
  await context.close();
});

// The boxes of the controls a user sees: none may overlap another or
// reach out of the viewport.
async function layoutFaults(page, width) {
  return page.evaluate((viewportWidth) => {
    const ids = ['key-down', 'key-name', 'key-up', 'scale', 'scale-names', 'seed', 'generate', 'message', 'result',
                 'downloads-menu', 'download-lyrics', 'download-song', 'download-score', 'download-voice', 'voice', 'play',
                 'print-score', 'score', 'source', 'offline-status'];
    const boxes = ids.map((id) => [id, document.getElementById(id)])
      .concat([['open-file label', document.querySelector('label[for="open-file"]')]])
      // A closed menu's links are laid out but not shown.
      .filter(([, element]) => element.getClientRects().length > 0 && element.checkVisibility())
      .map(([id, element]) => [id, element.getBoundingClientRect()]);
    const faults = [];
    for (const [id, box] of boxes) {
      if (box.left < 0 || box.right > viewportWidth) faults.push(`${id} leaves the viewport`);
    }
    for (let i = 0; i < boxes.length; ++i) {
      for (let j = i + 1; j < boxes.length; ++j) {
        const [a, p] = boxes[i];
        const [b, q] = boxes[j];
        const overlap = Math.min(p.right, q.right) - Math.max(p.left, q.left) > 0.5 &&
                        Math.min(p.bottom, q.bottom) - Math.max(p.top, q.top) > 0.5;
        if (overlap) faults.push(`${a} overlaps ${b}`);
      }
    }
    if (document.documentElement.scrollWidth > viewportWidth) faults.push('the page scrolls sideways');
    return faults;
  }, width);
}

test('at 360 and 1280 px no control overlaps another or leaves the viewport', async () => {
  fs.mkdirSync(SCREENSHOTS, { recursive: true });
  for (const width of [360, 1280]) {
    const { context, page } = await freshPage({ viewport: { width, height: 800 } });
    await openFile(page, Buffer.from('あいう😀\nかきく\nさしす\n', 'utf8'));
    await press(page, 1000);
    assert.deepEqual(await layoutFaults(page, width), [], `${width} px`);
    await page.screenshot({ path: path.join(SCREENSHOTS, `page-${width}.png`), fullPage: true });
    await context.close();
  }
});

// Every text the engraver draws (title, part, tempo, lyrics) is Japanese,
// kana or a music sign: the part's name comes from the MusicXML as songgen
// writes it.
test('the score drawn on the page shows no English', async () => {
  const { context, page } = await freshPage();
  await press(page, 1000);
  await page.waitForFunction(() => document.querySelectorAll('#score g.note').length === 256, null, { timeout: 2 * WAIT_MS });
  const texts = await page.$$eval('#score svg text', (nodes) => nodes.map((n) => n.textContent.trim()).filter(Boolean));
  assert.ok(texts.includes('歌'), `the part's name: ${texts.slice(0, 5)}`);
  assert.deepEqual(texts.filter((t) => /[A-Za-z]/.test(t)), []);
  await context.close();
});

// The keyboard's ways to play: the lyrics are one Tab stop whose arrows move
// between syllables and whose Enter plays from the one focused; Space plays
// and stops where no control has the focus; 再生 keeps its name throughout.
test('by keyboard: the lyrics one Tab stop, arrows between syllables, Enter plays from one, Space plays and stops',
     async () => {
  const { context, page } = await freshPage();
  await press(page, 77);
  await page.waitForSelector('#result .syllable[role=button]');
  await page.waitForSelector('#play[aria-disabled=false]');
  await page.focus('#share');
  await page.keyboard.press('Tab');
  const where = () => page.evaluate(() => {
    const element = document.activeElement;
    const stops = document.querySelectorAll('#result [tabindex="0"]');
    return { n: element.classList.contains('syllable') ? Number(element.dataset.n) : element.id, stops: stops.length };
  });
  const last = await page.evaluate(() => Math.max(
    ...Array.from(document.querySelectorAll('#result .syllable[role=button]'), (s) => Number(s.dataset.n))));
  // keys pressed from the first syllable, then the syllable focused.
  const cases = [
    [[], 0], [['ArrowRight'], 1], [['ArrowRight', 'ArrowRight', 'ArrowDown'], 3], [['ArrowRight', 'ArrowLeft'], 0],
    [['ArrowLeft'], 0], [['ArrowUp'], 0], [['End'], last], [['End', 'ArrowRight'], last], [['End', 'Home'], 0],
  ];
  for (const [keys, n] of cases) {
    await page.keyboard.press('Home');
    for (const key of keys) await page.keyboard.press(key);
    assert.deepEqual(await where(), { n, stops: 1 }, keys.join(' '));
  }
  // One stop: Shift+Tab leaves the lyrics at once, Tab comes back where it was.
  await page.keyboard.press('End');
  await page.keyboard.press('Shift+Tab');
  assert.equal((await where()).n, 'share');
  await page.keyboard.press('Tab');
  assert.deepEqual(await where(), { n: last, stops: 1 });

  const playing = () => page.evaluate(async () => {
    const { testHooks } = await import('./player.js');
    const now = testHooks.playingNow();
    const play = document.getElementById('play');
    return { lit: now && now.lit, pressed: play.getAttribute('aria-pressed'), name: play.getAttribute('aria-label') };
  });
  const from = 40;
  await page.keyboard.press('Home');
  for (let i = 0; i < from; ++i) await page.keyboard.press('ArrowRight');
  await page.keyboard.press('Enter');
  await page.waitForFunction((from) => Number(document.querySelector('#result .sung')?.dataset.n) >= from, from);
  assert.ok((await playing()).lit >= from, 'Enter plays from the syllable chosen');
  assert.deepEqual(await playing().then((p) => [p.pressed, p.name]), ['true', '再生']);

  // Nothing focused: Space stops, then plays the song from its start.
  await page.click('h1');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => document.getElementById('play').getAttribute('aria-pressed') === 'false');
  assert.deepEqual(await playing(), { lit: null, pressed: 'false', name: '再生' });
  await page.keyboard.press(' ');
  await page.waitForFunction(() => document.getElementById('play').getAttribute('aria-pressed') === 'true');
  assert.ok((await playing()).lit < 3, 'Space plays from the start');
  // Space in a control is the control's: in the seed's field it types.
  await page.focus('#seed');
  await page.keyboard.press(' ');
  assert.equal(await playing().then((p) => p.pressed), 'true');
  // Space on a syllable plays from it, the song playing or not.
  await page.focus('#share');
  await page.keyboard.press('Tab');
  assert.equal((await where()).n, from);
  await page.keyboard.press(' ');
  const again = await playing();
  // A play from the start would be on its first notes still.
  assert.ok(again.lit >= from - 1, `Space on syllable ${from} plays from note ${again.lit}`);
  assert.equal(again.name, '再生');
  await page.click('#play');
  await context.close();
});

// Each Tab stop from the page's start, with its box and its panel's in the
// document (the file picker's drawn by its label), until the focus leaves
// the page.
async function tabStops(page) {
  // A click on the title puts the start of Tab's walk there, at the top.
  await page.click('h1');
  const stops = [];
  for (let i = 0; i < 40; ++i) {
    await page.keyboard.press('Tab');
    const stop = await page.evaluate(() => {
      const element = document.activeElement;
      if (!element || element === document.body) return null;
      // An open menu's links are read as part of its button, where it stands.
      const menu = element.closest('#downloads ul') && document.getElementById('downloads-menu');
      const drawn = menu || (element.id === 'open-file' ? element.nextElementSibling : element);
      const at = (node) => {
        const box = node.getBoundingClientRect();
        return { top: box.top + scrollY, left: box.left + scrollX };
      };
      // The lyrics' one stop is a syllable's.
      return { id: element.id || element.className, ...at(drawn), panel: at(element.closest('.panel, header') ?? drawn) };
    });
    if (!stop || stops.some((s) => s.id === stop.id)) break;
    stops.push(stop);
  }
  return stops;
}

// The rows of the page read top to bottom, each row left to right: a stop
// within a control's height of the one before is on its row. The panels
// are read so, and the stops within each.
const ROW = 24;
const onward = (a, b) => (Math.abs(b.top - a.top) < ROW ? b.left >= a.left : b.top > a.top);

test('the visual order is the Tab order, at 360 and 1280 px', async () => {
  for (const width of [360, 1280]) {
    const { context, page } = await freshPage({ viewport: { width, height: 900 } });
    await press(page, 1000);
    await page.click('#downloads-menu');
    const stops = await tabStops(page);
    const ids = stops.map((s) => s.id);
    for (const id of ['key-down', 'generate', 'downloads-menu', 'download-lyrics', 'play', 'score', 'source', 'open-file']) {
      assert.ok(ids.includes(id), `${width} px: ${id} not reached in ${ids}`);
    }
    for (let i = 1; i < stops.length; ++i) {
      const [a, b] = [stops[i - 1], stops[i]];
      const samePanel = a.panel.top === b.panel.top && a.panel.left === b.panel.left;
      assert.ok(samePanel ? onward(a, b) : onward(a.panel, b.panel),
                `${width} px: ${a.id} (${a.left}, ${a.top}) then ${b.id} (${b.left}, ${b.top})`);
    }
    await context.close();
  }
});

// After a press the song is in view, from the lyrics' top to 再生 and the
// score's top, the focus still on 生成.
test('after 生成 the lyrics, 再生 and the top of the score are on screen together', async () => {
  for (const [width, height] of [[360, 800], [1280, 900]]) {
    const { context, page } = await freshPage({ viewport: { width, height } });
    await page.focus('#generate');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => {
      const box = (id) => document.getElementById(id).getBoundingClientRect();
      const [result, play, score] = [box('result'), box('play'), box('score')];
      return result.height > 100 && result.top >= 0 && result.bottom <= innerHeight && play.top >= 0 &&
        play.bottom <= innerHeight && score.top + 48 <= innerHeight;
    }, null, { timeout: 20000 }).catch(async () => {
      assert.fail(`${width} px: ${JSON.stringify(await page.evaluate(() => ['result', 'play', 'score']
        .map((id) => Math.round(document.getElementById(id).getBoundingClientRect().top))))}`);
    });
    assert.equal(await page.evaluate(() => document.activeElement.id), 'generate', `${width} px`);
    await context.close();
  }
});

const base64Url = (bytes) => Buffer.from(bytes).toString('base64url');
const fragmentOf = (seed, key, source) =>
  `#seed=${seed}&key=${key}${source ? `&source=${base64Url(source)}` : ''}`;

// The kept source as the page saved it.
const keptSource = (page) => page.evaluate(() => JSON.parse(localStorage.getItem('randomsong.source')));

test('the address names the song made: a link to it makes the same song, its source kept only once used', async () => {
  const { context, page } = await freshPage();
  await page.fill('#source', 'あいう\nかきく\nさしす\n');
  await page.click('#key-up');
  const entries = await page.evaluate(() => history.length);
  const mine = Buffer.from('あいう\nかきく\nさしす\n');
  for (const seed of [4242, 4243]) {
    await press(page, seed);
    // The address follows once the lyrics are on screen.
    await page.waitForFunction((hash) => location.hash === hash, fragmentOf(seed, 1, mine));
  }
  assert.equal(await page.evaluate(() => history.length), entries, 'the address is replaced, not pushed');
  const cases = [
    { name: 'the example, left out', fragment: fragmentOf(1000, 3), source: EXAMPLE, key: 3 },
    { name: 'a CP932 source', fragment: fragmentOf(7, 11, Buffer.from(cp932Text(EXAMPLE), 'utf8')), key: 11,
      source: Buffer.from(cp932Text(EXAMPLE), 'utf8') },
    { name: 'a UTF-16 source', fragment: fragmentOf(4294967295, 0, Buffer.from('\ufeffさくら\r\nはれ\r\n', 'utf16le')),
      source: Buffer.from('\ufeffさくら\r\nはれ\r\n', 'utf16le'), key: 0 },
  ];
  for (const c of cases) {
    const link = await context.newPage();
    watch(link, g_session.site.url, g_problems);
    await link.goto(g_session.site.url + c.fragment);
    await link.waitForSelector('html[data-ready]');
    const s = await shown(link);
    assertSameSong(s, songgen(c.source, Number(new URLSearchParams(c.fragment.slice(1)).get('seed')), c.key), c.name);
    assert.equal(await link.textContent('#key-name'), KEY_NAMES[c.key], c.name);
    assert.deepEqual(await keptSource(link), { kind: 'text', text: 'あいう\nかきく\nさしす\n' }, c.name);
    await link.close();
  }
  // A song made from a link's source makes it the user's.
  await page.goto(g_session.site.url + fragmentOf(9, 2, SMALL));
  await page.waitForSelector('html[data-ready]');
  assert.match(await page.textContent('#source-origin'), /リンクの文（\d+ バイト）/);
  await press(page, 10);
  assertSameSong(await shown(page), songgen(SMALL, 10, 2), 'pressed from the link');
  assert.equal((await keptSource(page)).kind, 'link');
  await context.close();
});

test('a link with a bad seed, key or source says why in Japanese and the page goes on', async () => {
  const cases = [
    { name: 'seed too large', fragment: '#seed=4294967296&key=0', title: 'リンクが使えません', says: /シード/ },
    { name: 'seed not a number', fragment: '#seed=1e3&key=0', title: 'リンクが使えません', says: /シード/ },
    { name: 'no key', fragment: '#seed=5', title: 'リンクが使えません', says: /調/ },
    { name: 'key out of range', fragment: '#seed=5&key=12', title: 'リンクが使えません', says: /調/ },
    { name: 'source not base64url', fragment: '#seed=5&key=0&source=%2B%2F%3D', title: 'リンクが使えません', says: /元の文/ },
    { name: 'source cut short', fragment: '#seed=5&key=0&source=Q', title: 'リンクが使えません', says: /途中で切れて/ },
    { name: 'source too large', fragment: fragmentOf(5, 0, Buffer.alloc(10001, 0x41)), title: 'リンクが使えません',
      says: /10000 バイト/ },
    { name: 'source refused', fragment: fragmentOf(5, 0, Buffer.from('あ')), title: 'source.txt読み込み失敗', says: /./ },
  ];
  for (const c of cases) {
    const { context, page } = await freshPage();
    await page.goto(g_session.site.url + c.fragment);
    await page.waitForSelector('html[data-ready]');
    const s = await shown(page);
    assert.equal(s.message?.title, c.title, c.name);
    assert.match(s.message.text, c.says, c.name);
    assert.doesNotMatch(s.message.text.replaceAll('source.txt', ''), /[A-Za-z]/, `${c.name}: ${s.message.text}`);
    assert.equal(s.lyrics, null, c.name);
    // The page goes on: a source typed makes its song.
    await page.fill('#source', 'さくら\nきょうは\nはれ\n');
    await press(page, 1000);
    assertSameSong(await shown(page), songgen(Buffer.from('さくら\nきょうは\nはれ\n'), 1000, 0), `${c.name}: then a press`);
    await context.close();
  }
});

test('共有 uses the Web Share API where there is one, else copies the link', async () => {
  const cases = [
    { name: 'no Web Share, as in Linux Chromium', script: 'delete Navigator.prototype.share;', copied: true },
    { name: 'Web Share', script: 'Navigator.prototype.share = function (data) { window.shared = data; return Promise.resolve(); };',
      copied: false },
  ];
  for (const c of cases) {
    const { context, page } = await freshPage();
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(g_session.site.url).origin });
    await context.addInitScript(c.script);
    await page.reload();
    await page.waitForSelector('html[data-ready]');
    await page.evaluate(() => navigator.clipboard.writeText('before'));
    await press(page, 31);
    await page.waitForFunction(() => location.hash !== '');
    await page.click('#share');
    const href = await page.evaluate(() => location.href);
    if (c.copied) {
      await page.waitForFunction(() => document.getElementById('share-status').textContent !== '');
      assert.match(await page.textContent('#share-status'), /コピーしました/, c.name);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), href, c.name);
    } else {
      await page.waitForFunction(() => window.shared !== undefined);
      assert.equal(await page.evaluate(() => window.shared.url), href, c.name);
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 'before', c.name);
    }
    assert.match(href, /#seed=31&key=0$/, c.name);
    await context.close();
  }
});

test('the last song made comes back with a reload and offline, without a press; a link opened wins', async () => {
  const { site, context, page } = await offlineReadyPage();
  const text = 'さくら\nきょうは\nはれ\n';
  await page.fill('#source', text);
  await page.click('#key-up');
  await page.click('#key-up');
  await press(page, 55);
  await page.waitForFunction(() => location.hash.startsWith('#seed=55&'));
  // Edited after the song, not pressed: the text is kept, the song too.
  await page.fill('#source', 'あいう\n');
  const come = async (url, label) => {
    await page.goto(url);
    await page.waitForSelector('html[data-ready]');
    await page.waitForFunction(() => document.querySelectorAll('#score g.note').length === 256 &&
      document.getElementById('play').getAttribute('aria-disabled') === 'false', null, { timeout: 2 * WAIT_MS });
    const s = await shown(page);
    return { ...s, key: await page.textContent('#key-name'), source: await page.inputValue('#source'), label };
  };
  let s = await come(site.url, 'reload');
  assertSameSong(s, songgen(Buffer.from(text), 55, 2), s.label);
  assert.deepEqual([s.seed, s.key, s.source], ['55', KEY_NAMES[2], 'あいう\n'], s.label);

  s = await come(site.url + fragmentOf(1000, 0), 'link');
  assertSameSong(s, songgen(EXAMPLE, 1000, 0), s.label);
  await site.close();
  await context.setOffline(true);
  s = await come(site.url, 'offline');
  assertSameSong(s, songgen(EXAMPLE, 1000, 0), s.label);
  assert.deepEqual([s.seed, s.key, s.source], ['1000', KEY_NAMES[0], 'あいう\n'], s.label);
  await context.close();
});

// The two large downloads held half way: each bar stands between its ends,
// against the size the build wrote (the server sends compressed copies);
// once they arrive the bars go, and the score drawn and random.wav made
// are each announced once.
test('while the engraver and the voice download their bars show how far; each is announced once ready', async () => {
  const site = await serveSite(SITE);
  const release = ['verovio.wasm', 'voice.htsvoice'].map((name) => site.hold(name));
  const context = await g_session.browser.newContext();
  const page = await context.newPage();
  watch(page, site.url, g_problems);
  await page.goto(site.url);
  await page.waitForSelector('html[data-ready]');
  await page.waitForFunction(() => ['score', 'voice'].every((name) => {
    const bar = document.getElementById(`${name}-progress`);
    return !bar.parentElement.hidden && bar.value > 0;
  }), null, { timeout: 2 * WAIT_MS });
  const bars = await page.evaluate(() => ['score', 'voice'].map((name) => [
    document.getElementById(`${name}-progress`).value, document.getElementById(`${name}-percent`).textContent]));
  for (const [share, percent] of bars) {
    assert.ok(share > 0 && share < 1, `${share}`);
    assert.equal(percent, `${Math.floor(share * 100)}%`);
  }
  await press(page, 1000);
  for (const go of release) go();
  await page.waitForSelector('#download-voice[href]', { state: 'attached', timeout: 120000 });
  await page.waitForFunction(() => document.getElementById('announce').childElementCount === 2, null, { timeout: 2 * WAIT_MS });
  assert.deepEqual(await page.$$eval('#announce p', (lines) => lines.map((p) => p.textContent)).then((t) => t.sort()),
                   ['楽譜ができました。', '歌声の random.wav ができました。']);
  assert.deepEqual(await page.evaluate(() => ['score', 'wav'].map((name) =>
    performance.getEntriesByName(`randomsong:announced-${name}`).length)), [1, 1], 'each said once');
  assert.deepEqual(await page.$$eval('.loading', (rows) => rows.map((row) => row.hidden)), [true, true]);
  assert.equal(await page.getAttribute('#announce', 'role'), 'status');
  await context.close();
  await site.close();
});
