// make web-check: loads build-web/tolvek.html in headless Chromium, reports the time from page load
// to the end of loading (the title's first frame), presses Enter, Space and Right as a player
// would and leaves a screenshot after each step.
//   node tests/web/check.js URL OUT-PREFIX
const puppeteer = require('puppeteer-core');
const pause = ms => new Promise(r => setTimeout(r, ms));
(async () => {
  const [url, out] = process.argv.slice(2);
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader']});
  let failed = false;
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 820, height: 700});
    let start = 0, loaded = 0;
    page.on('console', m => {
      if (!loaded && m.text().startsWith('Done:')) loaded = Date.now();
      console.log('console:', m.text());
    });
    page.on('pageerror', e => { failed = true; console.log('pageerror:', e.message); });
    start = Date.now();
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById('status').textContent === '', {timeout: 60000});
    for (let i = 0; i < 100 && !loaded; i++) await pause(100);
    console.log(loaded ? `title after ${loaded - start} ms` : 'the game did not finish loading');
    failed = failed || !loaded;
    await pause(1000);
    await page.screenshot({path: `${out}-title.png`});
    await page.click('#canvas');
    const steps = [['Enter'], ['Space'], ['Space'], ['Space'], ['ArrowRight', 1500]];
    for (const [i, [key, hold]] of steps.entries()) {
      if (hold) { await page.keyboard.down(key); await pause(hold); await page.keyboard.up(key); }
      else await page.keyboard.press(key);
      await pause(1000);
      await page.screenshot({path: `${out}-${i + 1}.png`});
    }
  } finally {
    await browser.close();
  }
  process.exit(failed ? 1 : 0);
})();
