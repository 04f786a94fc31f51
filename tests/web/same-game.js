// make web-test: the browser build is the same game as the desktop's.
//  1. The browser build of tolvek-replay (build-web/replay.html) plays the stored replays (all of
//     tests/replays, or the names given), read from the source tree now, and must pass every
//     checkpoint and ending the desktop runner passes.
//  2. The title frame it draws at tick 400 of tests/web/title.replay must be the desktop runner's
//     frame, pixel for pixel, but for the sparkles around the chosen menu item: they start from the
//     random state the loading leaves, which is no part of play and differs between the two builds.
//  3. The game's own page (build-web/tolvek.html) must reach the title and show it: its canvas is
//     held against that desktop frame, with room for what moves (sparkles, the waving hero, the
//     pointer).
//  4. Sound: the page's audio runs once a key is pressed (browsers start it on the first key or
//     click), and what the game's mixer hands the browser is not silence.
//  5. Settings kept between visits: the music volume moved in the options is in the settings file
//     when the page is opened again (IndexedDB).
//  6. The pointer: locked to the canvas once the game hides its own (on the map and in play, where
//     the mouse's motion steers), free again when the game shows it (Esc: the quit question, or the
//     menu).
//  7. The full screen button.
// Everything is served from 127.0.0.1 by this script; Chromium runs headless.
//   node tests/web/same-game.js BUILD-WEB DESKTOP-BIN SOURCE-DIR [REPLAY-NAME...]
const puppeteer = require('puppeteer-core');
const http = require('http');
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync} = require('child_process');

const [webDir, desktopBin, sourceDir, ...names] = process.argv.slice(2);
const replayFolder = path.join(sourceDir, 'tests/replays');
const replayNames = names.length ? names
  : fs.readdirSync(replayFolder).filter(f => f.endsWith('.replay')).map(f => f.slice(0, -7)).sort();
const titleTick = 400;
const menuSparkles = {x0: 320, y0: 190, x1: 540, y1: 310};

function serve(root) {
  const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.data': 'application/octet-stream'};
  const server = http.createServer((req, res) => {
    const file = path.join(root, path.normalize(decodeURIComponent(req.url.split('?')[0])));
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The share of pixels whose channels differ by more than tolerance, between two PNGs (base64),
// decoded by the browser itself.
// A pixel inside skip ({x0, y0, x1, y1}) is not compared.
async function pixelDifference(page, a, b, tolerance, skip) {
  return page.evaluate(async (a, b, tolerance, skip) => {
    const pixels = async data => {
      const blob = await (await fetch('data:image/png;base64,' + data)).blob();
      const bitmap = await createImageBitmap(blob);
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    };
    const [pa, pb] = [await pixels(a), await pixels(b)];
    if (pa.width !== pb.width || pa.height !== pb.height)
      return {share: 1, size: `${pa.width}x${pa.height} against ${pb.width}x${pb.height}`};
    let differing = 0;
    for (let i = 0; i < pa.data.length; i += 4) {
      const x = (i / 4) % pa.width, y = Math.floor(i / 4 / pa.width);
      if (skip && x >= skip.x0 && x < skip.x1 && y >= skip.y0 && y < skip.y1)
        continue;
      for (let c = 0; c < 3; c++) {
        if (Math.abs(pa.data[i + c] - pb.data[i + c]) > tolerance) {
          differing++;
          break;
        }
      }
    }
    return {share: differing / (pa.width * pa.height)};
  }, a, b, tolerance, skip);
}

const problems = [];
function check(ok, what) {
  console.log((ok ? 'ok: ' : 'FAILED: ') + what);
  if (!ok) problems.push(what);
}

(async () => {
  const root = path.resolve(webDir);
  const server = await serve(root);
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await puppeteer.launch({executablePath: '/usr/bin/chromium', headless: 'new',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader']});
  try {
    // The desktop runner's title frame.
    const shotDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvek-web-'));
    const titleReplay = path.join(sourceDir, 'tests/web/title.replay');
    execFileSync(path.join(desktopBin, 'tolvek-replay'), ['--screenshots', String(titleTick), shotDir, titleReplay]);
    const desktopTitle = fs.readFileSync(path.join(shotDir, `title-${titleTick}.png`)).toString('base64');
    fs.rmSync(shotDir, {recursive: true});

    // 1 and 2: the replays and the title replay in the browser runner.
    const runner = await browser.newPage();
    runner.on('pageerror', e => check(false, 'replay page error: ' + e.message));
    await runner.goto(`${base}/replay.html`);
    await runner.waitForFunction(() => window.runnerReady, {timeout: 120000});
    const files = {'title.replay': fs.readFileSync(titleReplay, 'utf8')};
    for (const name of replayNames)
      files[name + '.replay'] = fs.readFileSync(path.join(replayFolder, name + '.replay'), 'utf8');
    const started = Date.now();
    const run = await runner.evaluate((files, args) => window.runReplays(files, args, '/shots'), files,
      ['--package', '/Media.Plix', '--screenshots', String(titleTick), '/shots']);
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    for (const lineText of run.output)
      console.log('browser: ' + lineText);
    for (const name of Object.keys(files)) {
      const verdict = run.output.find(l => l.startsWith(`/replays/${name} `)) || 'no verdict';
      check(/^\S+ passed(,|$)/.test(verdict), `${name} in the browser: ${verdict.replace(/^\S+ /, '')}`);
    }
    check(run.status === 0, `the browser runner exits with 0 (got ${run.status}), ${seconds} s for all`);
    const browserTitle = run.shots[`title-${titleTick}.png`];
    check(!!browserTitle, 'the browser runner wrote the title frame');
    if (browserTitle) {
      const d = await pixelDifference(runner, browserTitle, desktopTitle, 0, menuSparkles);
      check(d.share === 0, `the browser runner's title frame is the desktop's but for the menu's sparkles ` +
        `(${(d.share * 100).toFixed(3)} % ` +
        `of pixels differ${d.size ? ', ' + d.size : ''})`);
    }

    // 3 to 5: the game's page.
    const settingsFile = '/home/web_user/.config/Tolvek/TolvekData.cfg';
    const readSettings = page => page.evaluate(f => FS.analyzePath(f).exists ? FS.readFile(f, {encoding: 'utf8'}) : '', settingsFile);
    const openGame = async () => {
      const game = await browser.newPage();
      await game.setViewport({width: 820, height: 700});
      let loaded = 0;
      game.on('console', m => { if (!loaded && m.text().startsWith('Done:')) loaded = Date.now(); });
      game.on('pageerror', e => check(false, 'game page error: ' + e.message));
      // Whatever the page connects to the speakers is listened to as well.
      await game.evaluateOnNewDocument(() => {
        window.listeners = [];
        const connect = AudioNode.prototype.connect;
        AudioNode.prototype.connect = function(target, ...rest) {
          if (target instanceof AudioDestinationNode) {
            const analyser = this.context.createAnalyser();
            analyser.fftSize = 2048;
            connect.call(this, analyser);
            window.listeners.push(analyser);
          }
          return connect.call(this, target, ...rest);
        };
      });
      const opened = Date.now();
      await game.goto(`${base}/tolvek.html`);
      for (let i = 0; i < 600 && !loaded; i++) await new Promise(r => setTimeout(r, 100));
      check(loaded > 0, loaded ? `the page reaches the title ${loaded - opened} ms after it is opened`
                               : 'the page never reached the title');
      return loaded ? game : null;
    };
    const pause = ms => new Promise(r => setTimeout(r, ms));
    const game = await openGame();
    if (game) {
      await pause(titleTick * 5 + 500);
      const canvas = await game.$('#canvas');
      const shot = await canvas.screenshot({encoding: 'base64'});
      fs.writeFileSync(path.join(root, 'same-game-title.png'), Buffer.from(shot, 'base64'));
      const d = await pixelDifference(game, shot, desktopTitle, 24);
      check(d.share < 0.03, `the page's title matches the desktop frame (${(d.share * 100).toFixed(2)} % of ` +
        `pixels differ by more than 24${d.size ? ', ' + d.size : ''}; build-web/same-game-title.png)`);

      const audioState = () => window.listeners.length ? window.listeners[0].context.state : 'not opened';
      const before = await game.evaluate(audioState);
      await game.keyboard.press('ArrowDown');
      let peak = 0, state = 'none';
      for (let i = 0; i < 30 && peak < 0.01; i++) {
        await pause(100);
        [state, peak] = await game.evaluate(audioState => {
          let p = 0;
          for (const a of window.listeners) {
            const samples = new Float32Array(a.fftSize);
            a.getFloatTimeDomainData(samples);
            for (const v of samples) p = Math.max(p, Math.abs(v));
          }
          return [eval(audioState)(), p];
        }, audioState.toString());
      }
      check(state === 'running', `the page's audio runs after a key (it was ${before}, now ${state})`);
      check(peak >= 0.01, `the game's sound reaches the browser (peak ${peak.toFixed(3)} of full scale)`);

      // "Options" (one below "Help"), the music knob dragged to the left, the panel closed.
      await game.keyboard.press('ArrowDown');
      await pause(300);
      await game.keyboard.press('Enter');
      await pause(1500);
      const box = await canvas.boundingBox();
      const at = (x, y) => [box.x + x * box.width / 800, box.y + y * box.height / 600];
      await game.mouse.move(...at(424, 332));
      await pause(300);
      await game.mouse.down();
      await pause(300);
      for (const x of [400, 370, 340]) {
        await game.mouse.move(...at(x, 332));
        await pause(200);
      }
      await game.mouse.up();
      await pause(300);
      await game.keyboard.press('Escape');
      await pause(1500);
      const written = await readSettings(game);
      await game.click('#fullscreen');
      let full = false;
      for (let i = 0; i < 20 && !full; i++) {
        await pause(100);
        full = await game.evaluate(() => !!document.fullscreenElement && document.fullscreenElement.contains(Module.canvas));
      }
      check(full, 'the full screen button shows the game full screen');
      await game.close();
      const music = (written.match(/MusicVolume=(\d+)/) || [])[1];
      check(music !== undefined && music !== '128', `the options are saved with the music moved (MusicVolume=${music})`);
      const again = await openGame();
      if (again) {
        const kept = await readSettings(again);
        check(kept === written && kept !== '', 'the settings are there when the page is opened again');

        // Start, then Space through the intro pages until the game hides its pointer (a key lets the
        // page take it).
        const lock = () => again.evaluate(() => document.pointerLockElement ? document.pointerLockElement.id : 'none');
        await again.keyboard.press('Enter');
        let locked = 'none';
        for (let i = 0; i < 60 && locked !== 'canvas'; i++) {
          await pause(700);
          await again.keyboard.press('Space');
          await pause(300);
          locked = await lock();
        }
        check(locked === 'canvas', `the pointer is locked to the canvas while the game hides its own (${locked})`);
        let freed = locked;
        for (let i = 0; i < 20 && freed !== 'none'; i++) {
          await again.keyboard.press('Escape');
          await pause(500);
          freed = await lock();
        }
        check(freed === 'none', `the pointer is free again once the game shows its own (${freed})`);
        await again.close();
      }
    }
  } catch (e) {
    check(false, 'the test stopped: ' + e.message);
  } finally {
    await browser.close();
    server.close();
  }
  console.log(problems.length ? `${problems.length} failed` : 'all passed');
  process.exit(problems.length ? 1 : 0);
})();
