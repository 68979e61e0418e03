// What every browser test of the page needs: the page's own server (emulator/frontends/page/serve.py, with
// its cross-origin isolation headers) and Debian's chromium in headless mode, driven by
// puppeteer-core. Nothing is downloaded: the browser is the installed one.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import puppeteer from 'puppeteer-core';

export const PANEL_WIDTH = 480;
export const PANEL_HEIGHT = 272;

// Starts serve.py on a free port; resolves to { url, stop }.
export function startServer(serveScript, pageFolder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', [serveScript, '--port', '0', pageFolder],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`serve.py ended with status ${code}`)));
    createInterface({ input: server.stdout }).once('line', (url) => {
      resolve({ url, stop: () => server.kill('SIGTERM') });
    });
  });
}

export async function launchBrowser(executablePath) {
  const profile = mkdtempSync(path.join(tmpdir(), 'novixemu-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--no-first-run',
    `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to start as root; as anyone else it stays on.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, headless: true, args,
    defaultViewport: { width: 1100, height: 760 } });
  return {
    browser,
    close: async () => {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A page with every console error and uncaught exception collected in `problems`.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  await page.goto(url, { waitUntil: 'load' });
  return { page, problems };
}

// Resolves once `predicate` (run in the page) gives a true value, polling; rejects after
// `timeoutMs` with `what` in the message.
export async function waitInPage(page, what, timeoutMs, predicate, ...args) {
  try {
    return await page.waitForFunction(predicate, { timeout: timeoutMs, polling: 50 }, ...args);
  } catch (error) {
    throw new Error(`${what}: not within ${timeoutMs / 1000} s`);
  }
}

// The panel pixel (x, y) as a point of the page, for the mouse.
export async function panelPoint(page, x, y) {
  return page.$eval('#panel', (canvas, px, py, w, h) => {
    const box = canvas.getBoundingClientRect();
    return { x: box.left + (px + 0.5) * box.width / w, y: box.top + (py + 0.5) * box.height / h };
  }, x, y, PANEL_WIDTH, PANEL_HEIGHT);
}
