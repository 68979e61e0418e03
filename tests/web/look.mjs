import { launchBrowser, openPage, startServer, waitInPage } from './browser.mjs';
const [,, width, height, dpr, query, out, action] = process.argv;
const server = await startServer('/work/wt/frontends/emulator/frontends/page/serve.py', '/work/wt/frontends/build/web');
const { browser, close } = await launchBrowser('/usr/bin/chromium');
try {
  const page = await browser.newPage();
  await page.setViewport({ width: +width, height: +height, deviceScaleFactor: +dpr, isMobile: true, hasTouch: true });
  await page.goto(server.url + (query === '-' ? '' : query), { waitUntil: 'load' });
  await waitInPage(page, 'frames', 20000, () => window.novixemuPage.view.framesShown >= 30);
  if (action === 'help') { await page.focus('#panel'); await page.keyboard.press('F1'); }
  if (action === 'shot') { await page.focus('#panel'); await page.keyboard.press('F12'); }
  await new Promise((r) => setTimeout(r, 500));
  console.log(JSON.stringify(await page.evaluate(() => ({ canvas: document.getElementById('panel').getBoundingClientRect(), shown: window.novixemuPage.view.shown, inner: [innerWidth, innerHeight], doc: [document.documentElement.scrollWidth, document.documentElement.scrollHeight], status: document.getElementById('status').textContent, msgs: document.getElementById('messages').textContent }))));
  await page.screenshot({ path: out });
} finally { await close(); server.stop(); }
