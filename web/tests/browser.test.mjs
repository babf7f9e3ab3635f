// The built page in a real browser: the system's Chromium, headless, driven
// by playwright-core, against the page served from 127.0.0.1. Every wait
// is for a condition on the page; what each must show comes from the
// native program.
//
// Environment: WENDLE_PAGE (the built page), WENDLE_TEST_MODULES (where
// playwright-core is installed), WENDLE_CHROMIUM, WENDLE_NATIVE,
// WENDLE_CORPUS, and WENDLE_ARTIFACTS (where screenshots go).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { closeSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { serve } from '../serve.mjs';

const environment = process.env;
const { chromium } = createRequire(join(environment.WENDLE_TEST_MODULES, 'package.json'))('playwright-core');
const corpus = readFileSync(environment.WENDLE_CORPUS);
const artifacts = environment.WENDLE_ARTIFACTS;
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

function nativeOutput(input) {
  const run = spawnSync(environment.WENDLE_NATIVE, { input, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0);
  return run.stdout;
}

function nativeOutputOfFile(path) {
  const descriptor = openSync(path, 'r');
  try {
    const run = spawnSync(environment.WENDLE_NATIVE, { stdio: [descriptor, 'pipe', 'pipe'], maxBuffer: 1 << 30 });
    assert.equal(run.status, 0);
    return run.stdout;
  } finally {
    closeSync(descriptor);
  }
}

function sha256(bytes) {
  return createHash('sha256').update(bytes).digest('hex');
}

let server;
let browser;
let scratch;

before(async () => {
  server = await serve(environment.WENDLE_PAGE);
  browser = await chromium.launch({ executablePath: environment.WENDLE_CHROMIUM, headless: true });
  scratch = mkdtempSync(join(tmpdir(), 'wendle-browser-'));
  mkdirSync(artifacts, { recursive: true });
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (scratch) {
    rmSync(scratch, { recursive: true });
  }
});

// A fresh page whose engine has started (the rule table comes from it).
// `errors` collects what the page reports and any request it makes to
// anywhere but the page's own server, which is refused: the page works
// offline.
// `prepare` may set the context up further before the page opens.
async function openPage(contextOptions = {}, prepare = async () => {}) {
  const context = await browser.newContext(contextOptions);
  await prepare(context);
  const errors = [];
  await context.route((url) => !url.href.startsWith(server.url), (route) => {
    errors.push(new Error(`a request away from the page: ${route.request().url()}`));
    return route.abort();
  });
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error));
  page.on('console', (message) => {
    if (message.type() === 'error') {
      errors.push(new Error(message.text()));
    }
  });
  await page.goto(server.url);
  await page.waitForFunction(() => document.querySelectorAll('#rules tbody tr').length > 0);
  return { page, context, errors };
}

async function outputBecomes(page, expected) {
  await page.waitForFunction((text) => document.getElementById('output').value === text, expected,
    { timeout: 120_000 });
}

describe('the page', () => {
  test('typing a sentence shows it respelled, with the rule table beside it and no banner', async () => {
    const { page, context, errors } = await openPage({ viewport: { width: 1280, height: 900 } });
    await page.locator('#input').pressSequentially('Hello there, this is my house. The lady thought nothing of it');
    await outputBecomes(page, "'ello fere, vis is me 'ahse. Ve lidy fahght novin of it\n");
    assert.doesNotMatch(await page.inputValue('#output'), /Quillmoor|Usage/);
    assert.equal(await page.locator('#rules tbody tr').count(), 17);
    await page.screenshot({ path: join(artifacts, 'page.png'), fullPage: true });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a megabyte pasted in is respelled whole, and typing after it still counts', async () => {
    const { page, context, errors } = await openPage();
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    const pasted = decoder.decode(corpus.subarray(0, 1 << 20));
    await page.evaluate((text) => navigator.clipboard.writeText(text), pasted);
    await page.locator('#input').focus();
    await page.keyboard.press('Control+V');
    await page.waitForFunction((length) => document.getElementById('input').value.length === length, pasted.length);
    await page.keyboard.press('Control+End');
    await page.keyboard.type(' and the end');
    const typed = await page.inputValue('#input');
    assert.ok(typed.endsWith(' and the end'));
    await outputBecomes(page, decoder.decode(nativeOutput(Buffer.from(typed))));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a 20 MB file: progress moves to its end, and the download is the program\'s output byte for byte', async () => {
    const path = join(scratch, 'twenty.txt');
    const copies = Math.ceil(20e6 / corpus.length);
    writeFileSync(path, Buffer.concat(Array(copies).fill(corpus)).subarray(0, 20e6));

    const { page, context, errors } = await openPage();
    // Every value the bar had before each change, in order.
    await page.evaluate(() => {
      window.progressSeen = [];
      new MutationObserver((records) => {
        window.progressSeen.push(...records.map((record) => Number(record.oldValue)));
      }).observe(document.getElementById('progress'), { attributeFilter: ['value'], attributeOldValue: true });
    });
    await page.locator('#file').setInputFiles(path);
    await page.waitForFunction(() => {
      const progress = document.getElementById('progress');
      return !document.getElementById('download').hidden && progress.value === progress.max;
    }, null, { timeout: 300_000 });

    assert.equal(await page.evaluate(() => document.getElementById('progress').max), 20e6);
    const seen = await page.evaluate(() => window.progressSeen);
    assert.ok(seen.some((value) => value > 0 && value < 20e6), `progress seen: ${seen}`);
    assert.deepEqual(seen, [...seen].sort((a, b) => a - b));

    assert.match(await page.textContent('#file-status'), /^twenty\.txt: 19\.1 MiB read, \d+\.\d MiB respelled\.$/);
    assert.match(await page.textContent('#download'), /^Download twenty\.wendle\.txt \(\d+\.\d MiB\)$/);
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#download').click()]);
    assert.equal(download.suggestedFilename(), 'twenty.wendle.txt');
    const downloaded = readFileSync(await download.path());
    assert.equal(sha256(downloaded), sha256(nativeOutputOfFile(path)));
    assert.equal(await page.inputValue('#preview'), decoder.decode(downloaded.subarray(0, 1 << 16)));
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('with the SIMD128 module not to be had, the page runs on the portable one; with neither, it says what it tried',
    async () => {
      const missing = (names) => (context) => context.route(
        (url) => names.some((name) => url.pathname === `/${name}`), (route) => route.fulfill({ status: 404, body: 'Not Found' }));
      const fetched = [];
      const { page, context, errors } = await openPage({}, async (prepared) => {
        await missing(['wendle-simd128.wasm'])(prepared);
        prepared.on('request', (request) => fetched.push(new URL(request.url()).pathname));
      });
      await page.locator('#input').fill('the house');
      await outputBecomes(page, "ve 'ahse\n");
      assert.deepEqual(fetched.filter((path) => path.endsWith('.wasm')).sort(), ['/wendle-simd128.wasm', '/wendle.wasm']);
      assert.deepEqual(errors.filter((error) => !/404 \(Not Found\)/.test(error.message)), []);
      await context.close();

      const none = await browser.newContext();
      await missing(['wendle-simd128.wasm', 'wendle.wasm'])(none);
      const stopped = await none.newPage();
      await stopped.goto(server.url);
      await stopped.waitForFunction(() => document.getElementById('output').value.startsWith('The engine could not start'));
      const said = await stopped.inputValue('#output');
      for (const name of ['wendle-simd128.wasm', 'wendle.wasm']) {
        assert.ok(said.includes(`${server.url}${name} (404 Not Found)`), said);
      }
      await none.close();
    });

  test('a 19-byte file: its sizes in bytes, and the progress shown, with its label, only once a file is chosen', async () => {
    const path = join(scratch, 'in.txt');
    const text = 'the house and lady\n';
    writeFileSync(path, text);
    const respelled = nativeOutput(Buffer.from(text));

    const { page, context, errors } = await openPage();
    assert.ok(await page.locator('#progress').isHidden(), 'the bar before a file is chosen');
    assert.ok(await page.locator('label[for="progress"]').isHidden(), 'its label before a file is chosen');
    assert.equal(await page.getByRole('progressbar').count(), 0);

    await page.locator('#file').setInputFiles(path);
    await page.waitForFunction(() => !document.getElementById('download').hidden);
    const bar = page.getByRole('progressbar', { name: 'Reading the file' });
    assert.ok(await bar.isVisible(), 'the bar once a file is read');
    assert.ok(await page.locator('label[for="progress"]').isVisible(), 'its label once a file is read');
    assert.equal(await bar.getAttribute('aria-valuetext'), '19 B of 19 B');
    assert.equal(await page.textContent('#file-status'), `in.txt: 19 B read, ${respelled.length} B respelled.`);
    assert.equal(await page.textContent('#download'), `Download in.wendle.txt (${respelled.length} B)`);
    await page.screenshot({ path: join(artifacts, 'page-small-file.png'), fullPage: true });
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a file dropped on the page is respelled too, a last line without a line feed included', async () => {
    const { page, context, errors } = await openPage();
    const text = 'Hello there\nthe lady is in the house';
    await page.evaluate((content) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([content], 'note.txt', { type: 'text/plain' }));
      document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    }, text);
    await page.waitForFunction(() => !document.getElementById('download').hidden);
    const result = await page.evaluate(async () => (await fetch(document.getElementById('download').href)).text());
    assert.equal(result, decoder.decode(nativeOutput(Buffer.from(text))));
    assert.equal(await page.getAttribute('#download', 'download'), 'note.wendle.txt');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the copy button, pressed from the keyboard, copies the output', async () => {
    const { page, context, errors } = await openPage();
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: server.url });
    await page.locator('#input').fill('the mouth of the south');
    await outputBecomes(page, 've mahv of ve sahv\n');
    await page.locator('#copy').focus();
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('copy-status').textContent === 'Copied.');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), 've mahv of ve sahv\n');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('where the Clipboard API is missing or refuses, the copy button says so and selects the text', async () => {
    const clipboards = [
      ['missing', /offers no clipboard/, () => {
        Object.defineProperty(Navigator.prototype, 'clipboard', { get: () => undefined });
      }],
      ['refusing', /did not let the page copy \(not this time\)/, () => {
        Clipboard.prototype.writeText = () => Promise.reject(new DOMException('not this time', 'NotAllowedError'));
      }],
    ];
    for (const [name, message, clipboard] of clipboards) {
      const { page, context, errors } = await openPage({}, (setUp) => setUp.addInitScript(clipboard));
      await page.locator('#input').fill('the mouth of the south');
      await outputBecomes(page, 've mahv of ve sahv\n');
      await page.locator('#copy').click();
      await page.waitForFunction(() => document.getElementById('copy-status').textContent !== '');
      assert.match(await page.textContent('#copy-status'), message, name);
      const selected = await page.evaluate(() => {
        const output = document.getElementById('output');
        return output.value.slice(output.selectionStart, output.selectionEnd);
      });
      assert.equal(selected, 've mahv of ve sahv\n', name);
      assert.deepEqual(errors, [], name);
      await context.close();
    }
  });

  test('a file that cannot be read: the failure is shown, its worker ended, and the next file is respelled', async () => {
    const path = join(scratch, 'gone.txt');
    writeFileSync(path, 'the house\n');
    let release;
    const held = new Promise((resolve) => {
      release = resolve;
    });
    const { page, context, errors } = await openPage({}, async (setUp) => {
      // Which workers the page ends, by their script.
      await setUp.addInitScript(() => {
        window.endedWorkers = [];
        const PageWorker = window.Worker;
        window.Worker = class extends PageWorker {
          constructor(url, options) {
            super(url, options);
            this.script = new URL(url, location.href).pathname;
          }

          terminate() {
            window.endedWorkers.push(this.script);
            super.terminate();
          }
        };
      });
      // The file worker starts only once the file is gone, so that its
      // first read fails.
      await setUp.route((url) => url.pathname === '/file-worker.js', async (route) => {
        await held;
        await route.continue();
      });
    });
    await page.locator('#file').setInputFiles(path);
    rmSync(path);
    release();
    await page.waitForFunction(() => /could not be respelled/.test(document.getElementById('file-status').textContent));
    assert.deepEqual(await page.evaluate(() => window.endedWorkers), ['/file-worker.js']);
    assert.ok(await page.locator('#download').isHidden());

    await page.evaluate(() => {
      const transfer = new DataTransfer();
      transfer.items.add(new File(['the lady\n'], 'next.txt', { type: 'text/plain' }));
      document.getElementById('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true }));
    });
    await page.waitForFunction(() => !document.getElementById('download').hidden);
    const result = await page.evaluate(async () => (await fetch(document.getElementById('download').href)).text());
    assert.equal(result, 've lidy\n');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('the rule table is numbered as the engine numbers its rules, from the leading H at 0', async () => {
    const { page, context } = await openPage();
    const rows = await page.evaluate(() => [...document.querySelectorAll('#rules tbody tr')]
      .map((row) => [...row.cells].map((cell) => cell.textContent)));
    assert.deepEqual(rows[0], ['0', 'first character of a line or piece', 'H', "'"]);
    assert.deepEqual(rows[1], ['1', 'anywhere', 'The␣', 'Ve␣']);
    assert.deepEqual(rows.at(-1), ['16', 'anywhere', '␣H', "␣'"]);
    await context.close();
  });

  test('every control has a label and the keyboard reaches each in order', async () => {
    const { page, context } = await openPage();
    const unlabelled = await page.evaluate(() => [...document.querySelectorAll('input, textarea, button, progress')]
      .filter((control) => control.labels.length === 0 && control.textContent.trim() === '')
      .map((control) => control.id));
    assert.deepEqual(unlabelled, []);
    const reached = [];
    for (let step = 0; step < 6; ++step) {
      await page.keyboard.press('Tab');
      reached.push(await page.evaluate(() => document.activeElement.id));
    }
    assert.deepEqual(reached.slice(0, 4), ['input', 'output', 'copy', 'file']);
    await context.close();
  });

  for (const [name, options] of [
    ['a phone', { viewport: { width: 360, height: 740 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true }],
    ['200% zoom', { viewport: { width: 640, height: 450 }, deviceScaleFactor: 2 }],
  ]) {
    test(`on ${name} the page fits its width, with nothing to scroll sideways`, async () => {
      const { page, context } = await openPage(options);
      await page.locator('#input').fill('Hello there, this is my house');
      await outputBecomes(page, "'ello fere, vis is me 'ahse\n");
      const widths = await page.evaluate(() => ({
        page: document.documentElement.scrollWidth,
        window: window.innerWidth,
        widest: Math.max(...[...document.querySelectorAll('main *')].map((element) => element.getBoundingClientRect().right)),
      }));
      assert.ok(widths.page <= widths.window, JSON.stringify(widths));
      assert.ok(widths.widest <= widths.window, JSON.stringify(widths));
      await page.screenshot({ path: join(artifacts, `page-${name.replaceAll(/\W+/g, '-')}.png`), fullPage: true });
      await context.close();
    });
  }
});
