// The page in each of Debian's three browser engines (Chromium, Firefox ESR,
// WebKitGTK): the keys wrap, a song's four files equal songgen's, the score
// is drawn with every note, a link makes its song and a reload the last
// one, and after one visit a reload with the server down works through the
// service worker. One browser session per engine.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { ENGINES, openTab } from './browser.mjs';
import { assertSongFiles, decodeShown, readShown } from './drive.mjs';
import { KEY_NAMES, SCALES } from './keys.mjs';
import { serveSite } from './site_server.mjs';
import { REPO, SITE, songgen } from './songgen.mjs';

const EXAMPLE = fs.readFileSync(path.join(REPO, 'examples/source.txt'));
// A file with a byte order mark and a combining semi-voiced mark to fold.
const UTF16 = Buffer.from('\ufeffさくら\r\nは\u309aれ\r\nきょうは\r\n', 'utf16le');
const NOTE_HEADS = '#score g.note g.notehead';

for (const engine of ENGINES) {
  describe(engine, () => {
    let g_site = null;  // the site's server, closed by the offline test
    let g_tab = null;   // the page, open for every test of the engine

    const keyShown = () => g_tab.evaluate(() => [document.getElementById('key-name').textContent,
                                                 document.getElementById('scale').textContent]);
    const ready = () => g_tab.waitFor(() => document.documentElement.dataset.ready === 'true');

    // A seed typed, then 生成 pressed: what the page then shows.
    async function press(seed) {
      await g_tab.evaluate(() => { document.getElementById('seed').value = ''; });
      await g_tab.type('#seed', String(seed));
      await g_tab.click('#generate');
      return decodeShown(await g_tab.evaluate(readShown));
    }

    // Bytes given to the file picker as a file called name.
    async function openFile(bytes, name) {
      await g_tab.evaluate(({ bytes, name }) => {
        const data = new DataTransfer();
        data.items.add(new File([new Uint8Array(bytes)], name, { type: 'text/plain' }));
        const input = document.getElementById('open-file');
        input.files = data.files;
        input.dispatchEvent(new Event('change', { bubbles: true }));
      }, { bytes: [...bytes], name });
      await g_tab.waitFor((n) => document.getElementById('source-origin').textContent.includes(n), name);
    }

    // 生成 with seed after the score is cleared, until all 256 notes are drawn.
    async function pressForScore(seed) {
      await g_tab.evaluate(() => { document.getElementById('score').replaceChildren(); });
      await press(seed);
      await g_tab.waitFor((heads) => document.querySelectorAll(heads).length === 256, NOTE_HEADS)
        .catch(async (error) => {
          const drawn = await g_tab.evaluate((heads) => document.querySelectorAll(heads).length, NOTE_HEADS);
          throw new Error(`${drawn} of 256 notes drawn: ${error.message}`);
        });
    }

    before(async () => {
      g_site = await serveSite(SITE);
      g_tab = await openTab(engine);
      await g_tab.goto(g_site.url);
      await ready();
    });

    after(async () => {
      await g_tab?.close();
      await g_site?.close();
    });

    test('「-」 from Ｃ goes to Ｂ, and 「+」 back to Ｃ', async () => {
      assert.deepEqual(await keyShown(), [KEY_NAMES[0], SCALES[0]]);
      await g_tab.click('#key-down');
      assert.deepEqual(await keyShown(), [KEY_NAMES[11], SCALES[11]]);
      await g_tab.click('#key-up');
      assert.deepEqual(await keyShown(), [KEY_NAMES[0], SCALES[0]]);
    });

    test('the example in Ｂ and an opened UTF-16 file in Ｃ give songgen\'s four files', async () => {
      await g_tab.click('#key-down');
      assertSongFiles(await press(4242), songgen(EXAMPLE, 4242, 11), 'example');
      await openFile(UTF16, 'utf16.txt');
      await g_tab.click('#key-up');
      assertSongFiles(await press(77), songgen(UTF16, 77, 0), 'UTF-16 file');
    });

    test('the score is drawn with all 256 notes', async () => {
      await pressForScore(1000);
    });

    // A link names the song by seed, key and source (none for the example);
    // a reload without it shows the last song made.
    test('a link makes songgen\'s song, and a reload keeps the last song made', async () => {
      const link = `#seed=606&key=5&source=${UTF16.toString('base64url')}`;
      for (const [fragment, expected] of [['#seed=1000&key=3', songgen(EXAMPLE, 1000, 3)],
                                          [link, songgen(UTF16, 606, 5)]]) {
        await g_tab.goto('about:blank');
        await g_tab.goto(g_site.url + fragment);
        await ready();
        await g_tab.waitFor(() => document.getElementById('download-lyrics').hasAttribute('href'));
        assertSongFiles(decodeShown(await g_tab.evaluate(readShown)), expected, fragment);
        // Kept once the address has it.
        await g_tab.waitFor((f) => location.hash === f, fragment);
      }
      await g_tab.goto(g_site.url);
      await ready();
      await g_tab.waitFor(() => document.getElementById('download-lyrics').hasAttribute('href'));
      const kept = decodeShown(await g_tab.evaluate(readShown));
      assertSongFiles(kept, songgen(UTF16, 606, 5), 'kept');
      assert.deepEqual([kept.seed, await g_tab.evaluate(() => document.getElementById('key-name').textContent)],
                       ['606', KEY_NAMES[5]]);
    });

    test('after one visit, with the server down, a reload makes songs and scores', async () => {
      await g_tab.waitFor(() => document.documentElement.dataset.offline === 'ready');
      await g_site.close();
      await g_tab.reload();
      await ready();
      assert.equal(await g_tab.evaluate(() => navigator.serviceWorker.controller !== null), true);
      // The last song made comes back offline too, in its key.
      assertSongFiles(decodeShown(await g_tab.evaluate(readShown)), songgen(UTF16, 606, 5), 'kept, offline');
      assert.equal(await g_tab.evaluate(() => document.getElementById('key-name').textContent), KEY_NAMES[5]);
      await openFile(EXAMPLE, 'example.txt');
      assertSongFiles(await press(3), songgen(EXAMPLE, 3, 5), 'offline');
      await pressForScore(5);
    });
  });
}
