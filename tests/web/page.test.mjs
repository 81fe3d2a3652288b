// The page in a phone's browser: splash, menu, a real tap on PLAY, an autoplayed win, the record across a
// reload, the pause of a hidden page. Runs against build-web/page (scripts/web --build-only builds it).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import * as b from './browser.mjs';

const shots = path.join(b.repo, 'build-web', 'screenshots');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// A tap off the game's canvas (on the bar above it): a user gesture that presses nothing.
const offCanvas = [195, 12];

let server;
let env;
before(async () => {
  server = await b.servePage();
  env = await b.launch();
  fs.mkdirSync(shots, { recursive: true });
});
after(async () => {
  await env?.browser.close();
  server?.stop();
});

// The page opened fresh (each context has a store of its own), up to the menu with the music allowed.
async function openToMenu(context, query = '') {
  const tab = await b.phonePage({ browser: context, dpr: env.dpr });
  await tab.page.goto(server.url + query);
  return tab;
}

async function closeAdCard(cdp) {
  for (let i = 0; i < 50; ++i) {
    const s = await b.state(cdp);
    if (s.ad_close) {
      await b.tap(cdp, s.ad_close);
      await sleep(300);
      continue;
    }
    if (i > 10) return s;  // a second with no card
    await sleep(100);
  }
  return b.state(cdp);
}

describe('the page on a phone', () => {
  test('starts on the splash, which asks for a tap for the music, then shows the menu', async () => {
    const context = await env.browser.createBrowserContext();
    const { cdp, log } = await openToMenu(context);
    const first = await b.waitFor(cdp, (s) => s.frames >= 1, 'the first frame');
    assert.equal(first.scene, 'Splash');
    assert.equal(first.audio_running, false, 'no music before a touch');
    assert.equal(await b.read(cdp, "getComputedStyle(document.getElementById('tap-to-start')).display"), 'flex');
    const menu = await b.waitFor(cdp, (s) => s.menu, 'the menu', 20000);
    assert.equal(menu.scene, 'Menu');
    // Reading the page is no gesture: the music still waits for the player's touch.
    assert.equal(menu.audio_running, false);
    await b.tap(cdp, offCanvas);
    await b.waitFor(cdp, (s) => s.audio_running, 'the audio context running after a touch', 5000);
    assert.equal(await b.read(cdp, "getComputedStyle(document.getElementById('tap-to-start')).display"), 'none');
    assert.deepEqual(log.filter((l) => /^\[error\]|pageerror/.test(l)), []);
    await context.close();
  });

  test('a touch on PLAY starts the song, with music; hiding the page pauses it and showing it goes on from there',
       async () => {
    const context = await env.browser.createBrowserContext();
    const { page, cdp } = await openToMenu(context);
    await b.waitFor(cdp, (s) => s.menu, 'the menu', 20000);
    await b.tap(cdp, offCanvas);
    await b.waitFor(cdp, (s) => s.audio_running, 'the music allowed', 5000);
    const menu = await closeAdCard(cdp);
    assert.ok(menu.play_button, 'a PLAY button on screen');
    await b.tap(cdp, menu.play_button);
    await b.waitFor(cdp, (s) => s.scene === 'GamePlay', 'the play screen', 15000);
    // The song's audio comes over the network; the run starts with the player's tap.
    await sleep(2500);
    await b.tap(cdp, [195, 560]);
    const playing = await b.waitFor(cdp, (s) => s.playing && s.song_time > 0.5, 'the song playing', 15000);
    assert.equal(playing.paused, false);
    await page.screenshot({ path: path.join(shots, 'play-screen.png') });

    const win = await cdp.send('Browser.getWindowForTarget');
    await cdp.send('Browser.setWindowBounds', { windowId: win.windowId, bounds: { windowState: 'minimized' } });
    const hidden = await b.waitFor(cdp, (s) => s.paused, 'the pause of a hidden page', 5000);
    await sleep(1500);
    const still = await b.state(cdp);
    assert.equal(still.paused, true);
    assert.equal(still.song_time, hidden.song_time, 'the song clock holds while hidden');
    assert.equal(still.frames, hidden.frames, 'no frames run while hidden');
    await cdp.send('Browser.setWindowBounds', { windowId: win.windowId, bounds: { windowState: 'normal' } });
    const shown = await b.waitFor(cdp, (s) => !s.paused && s.frames > still.frames + 2, 'frames again', 5000);
    // Going on from the held position: never back, and not skipping the time it was hidden.
    assert.ok(shown.song_time >= hidden.song_time, `${shown.song_time} after ${hidden.song_time}`);
    assert.ok(shown.song_time - hidden.song_time < 0.6, `went on from ${hidden.song_time} to ${shown.song_time}`);
    await context.close();
  });

  test('after a miss, a touch on Revive plays the video and the song goes on from the missed tile', async () => {
    const context = await env.browser.createBrowserContext();
    const { cdp, log } = await openToMenu(context);
    await b.waitFor(cdp, (s) => s.menu, 'the menu', 20000);
    await b.tap(cdp, offCanvas);
    const menu = await closeAdCard(cdp);
    await b.tap(cdp, menu.play_button);
    await b.waitFor(cdp, (s) => s.scene === 'GamePlay', 'the play screen', 15000);
    await sleep(2500);
    await b.tap(cdp, [195, 560]);
    await b.waitFor(cdp, (s) => s.playing, 'the song playing', 15000);
    // Nobody steers: the ball misses a tile and the song stops there.
    const missed = await b.waitFor(cdp, (s) => s.revival && s.revive_button, 'the revival offer', 30000);
    await b.tap(cdp, missed.revive_button);
    await b.waitFor(cdp, (s) => !s.revival, 'the video', 10000);
    await sleep(5000);  // the video card runs its three seconds, then the start tap is asked for
    await b.tap(cdp, [195, 560]);
    const again = await b.waitFor(cdp, (s) => s.playing, 'the song going on', 10000);
    assert.ok(Math.abs(again.song_time - missed.song_time) < 1.5, `${again.song_time} after a miss at ${missed.song_time}`);
    // The revived run keeps its score, and the HUD shows the count.
    assert.ok(again.score >= missed.score, `score ${again.score} after ${missed.score} at the miss`);
    assert.equal(again.score_text, String(again.score));
    assert.deepEqual(log.filter((l) => /^\[error\]|pageerror/.test(l)), []);
    await context.close();
  });

  test('the autoplayer wins a song through real input, and a reload keeps the diamonds won', async () => {
    const context = await env.browser.createBrowserContext();
    const { page, cdp, log } = await openToMenu(context, '?autoplay&song=0&ads=off');
    await b.waitFor(cdp, (s) => s.frames >= 1, 'the first frame');
    const before = (await b.state(cdp)).diamonds;
    // The player's one touch the browser needs for the music, off the canvas.
    await b.tap(cdp, offCanvas);
    let summary = null;
    for (let i = 0; i < 240 && !summary; ++i) {
      await sleep(500);
      summary = await b.read(cdp, 'window.tumbleroo.summary');
    }
    assert.ok(summary, 'a summary within two minutes');
    assert.ok(log.includes(summary), 'the summary line is printed to the console');
    const run = JSON.parse(summary);
    assert.equal(run.result, 'win', summary);
    assert.equal(run.song, 0);
    assert.ok(run.diamonds > 0, 'diamonds were picked up');
    const headless = headlessSummaryKeys();
    if (headless) assert.deepEqual(Object.keys(run), headless);
    // The record reaches the browser's store (IndexedDB) once the run is over.
    const holdsTheWin = new RegExp(`diamond\\\\":${run.diamonds_total}\\D`);
    let stored = null;
    for (let i = 0; i < 150 && !holdsTheWin.test(stored ?? ''); ++i) {
      await sleep(100);
      stored = await storedRecord(cdp);
    }
    assert.match(stored ?? '', holdsTheWin, 'the stored record');
    assert.ok(run.diamonds_total > before, `${run.diamonds_total} diamonds after ${before}`);

    await page.goto(server.url);
    const again = await b.waitFor(cdp, (s) => s.frames >= 1, 'the first frame after the reload');
    assert.equal(again.diamonds, run.diamonds_total, 'the diamonds won are still there');
    await context.close();
  });
});

// The prefs file as the page's store holds it in IndexedDB (null when it is not there).
async function storedRecord(cdp) {
  const r = await cdp.send('Runtime.evaluate', {
    awaitPromise: true, returnByValue: true, userGesture: false,
    expression: `new Promise((done) => {
      const open = indexedDB.open('/data');
      open.onerror = () => done(null);
      open.onsuccess = () => {
        const db = open.result;
        if (!db.objectStoreNames.contains('FILE_DATA')) return done(null);
        const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/data/prefs.json');
        get.onsuccess = () => done(get.result ? new TextDecoder().decode(get.result.contents) : null);
        get.onerror = () => done(null);
      };
    })`,
  });
  return r.result.value;
}

// The keys of the headless autoplayer's summary, from the game built for this machine (null without it).
function headlessSummaryKeys() {
  const binary = path.join(b.repo, process.env.TUMBLEROO_BUILD_DIR || 'build', 'src', 'tumbleroo');
  if (!fs.existsSync(binary)) return null;
  const dir = fs.mkdtempSync('/tmp/tumbleroo-web-test-');
  try {
    const out = execFileSync(binary, ['--headless', '--autoplay', '--song', '0', '--ads', 'off', '--java', 'simulated',
                                      '--data-dir', dir], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
    return Object.keys(JSON.parse(out.trim().split('\n').pop()));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}
