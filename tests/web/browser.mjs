// The page in Debian's Chromium, headless, as a phone: a 390 × 844 touch screen. Shared by the tests and the
// benchmark. The page's state is read through DevTools' Runtime.evaluate without a user gesture (puppeteer's
// evaluate counts as one and would start audio a phone would not); touches are DevTools touch events.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, '..', '..');

// Serves build-web/page through scripts/web on a free port of 127.0.0.1.
export async function servePage() {
  const server = spawn('bash', [path.join(repo, 'scripts/web'), '--serve-only', '--port', '0'],
                       { stdio: ['ignore', 'pipe', 'inherit'] });
  // The stream stays open (and drained) for the server's whole life.
  const address = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/(http:\/\/\S+)/);
      if (m) resolve(m[1]);
    });
    server.on('exit', (code) => reject(new Error(`scripts/web ended (${code}) before serving`)));
  });
  // Answering before the tests start.
  for (let i = 0; i < 50; ++i) {
    if (await fetch(address).then((r) => r.ok, () => false)) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  return { url: address, stop: () => server.kill('SIGTERM') };
}

export async function launch({ dpr = 1 } = {}) {
  const args = [
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--disable-background-networking', '--disable-component-update', '--disable-default-apps', '--disable-sync',
    '--disable-domain-reliability', '--disable-client-side-phishing-detection', '--metrics-recording-only',
    '--no-first-run', '--no-default-browser-check', '--disable-features=Translate,MediaRouter,OptimizationHints',
    // A page in the background keeps its timers (the test hides it on purpose and reads it meanwhile).
    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, pipe: true, args });
  return { browser, dpr };
}

// A new tab as a phone, with a log of what the page printed.
export async function phonePage({ browser, dpr }) {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 390, height: 844, deviceScaleFactor: dpr, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36',
  });
  const cdp = await page.createCDPSession();
  const log = [];
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  return { page, cdp, log };
}

// A value of the page, read without a user gesture.
export async function read(cdp, expression) {
  const r = await cdp.send('Runtime.evaluate', { expression, returnByValue: true, userGesture: false });
  if (r.exceptionDetails) throw new Error(r.exceptionDetails.text);
  return r.result.value;
}
export const state = (cdp) => read(cdp, 'window.tumbleroo && window.tumbleroo.state');

// Waits until check(state) holds; returns that state.
export async function waitFor(cdp, check, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    last = await state(cdp).catch(() => null);
    if (last && check(last)) return last;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`waited ${timeoutMs} ms for ${what}; last state ${JSON.stringify(last)}`);
}

// A finger down and up at a point of the page (CSS pixels), a frame or two apart, as DevTools touches.
export async function tap(cdp, [x, y]) {
  const point = { x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 };
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  await new Promise((r) => setTimeout(r, 60));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

// The page hidden (as a phone sends it to the background) or shown again.
export async function setHidden(cdp, hidden) {
  await cdp.send('Emulation.setFocusEmulationEnabled', { enabled: !hidden });
  await cdp.send('Page.setWebLifecycleState', { state: hidden ? 'frozen' : 'active' });
}

