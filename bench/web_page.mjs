// Figures of the page (build-web/page) in headless Chromium on SwiftShader, as a 390 × 844 phone: its size
// compressed before any song, navigation to the first frame, frames per second of play at a device pixel
// ratio of 1 and 3, and each landing's frame against its beat on the audio context's clock (an autoplayed
// song). Prints "<key> <number> <unit>" lines for bench/table.py.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import * as b from '../tests/web/browser.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const pageDir = path.join(b.repo, 'build-web', 'page');

// What a phone downloads before the first song: everything but the songs, gzip as a web host serves it.
let compressed = 0;
for (const name of fs.readdirSync(pageDir)) {
  const file = path.join(pageDir, name);
  if (fs.statSync(file).isFile()) compressed += zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}
console.log(`page_compressed_mb ${(compressed / 1e6).toFixed(3)} MB`);

const server = await b.servePage();
try {
  for (const dpr of [1, 3]) {
    const env = await b.launch({ dpr });
    const context = await env.browser.createBrowserContext();
    const { page, cdp } = await b.phonePage({ browser: context, dpr });
    // A whole autoplayed song at DPR 1 (its landings); a stretch of play is enough for the rate at DPR 3.
    await page.goto(server.url + '?autoplay&song=0&ads=off');
    const first = await b.waitFor(cdp, (s) => s.frames >= 1, 'the first frame');
    if (dpr === 1) {
      const ms = await b.read(cdp, 'window.tumbleroo.firstFrameMs');
      console.log(`first_frame_ms ${ms.toFixed(0)} ms`);
    }
    void first;
    await b.tap(cdp, [195, 12]);  // the touch the music waits for, off the canvas
    const start = await b.waitFor(cdp, (s) => s.playing && s.song_time > 2, 'the song playing', 60000);
    const t0 = Date.now();
    await sleep(8000);
    const end = await b.state(cdp);
    const fps = (end.frames - start.frames) / ((Date.now() - t0) / 1000);
    console.log(`fps_390x844_dpr${dpr} ${fps.toFixed(1)} fps`);
    if (dpr === 1) {
      let summary = null;
      for (let i = 0; i < 240 && !summary; ++i) {
        await sleep(500);
        summary = await b.read(cdp, 'window.tumbleroo.summary');
      }
      if (summary) {
        const run = JSON.parse(summary);
        console.log(`landing_vs_beat_mean_ms ${run.shown_error_ms.mean.toFixed(2)} ms`);
        console.log(`landing_vs_beat_max_ms ${run.shown_error_ms.max.toFixed(2)} ms`);
        console.log(`web_autoplay_win ${run.result === 'win' ? 1 : 0}`);
      }
    }
    await env.browser.close();
  }
} finally {
  server.stop();
}
