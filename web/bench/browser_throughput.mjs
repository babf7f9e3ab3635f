// Throughput of the WebAssembly engine in headless Chromium, each build, on
// the corpus repeated to about 100 MB, in the built page's own origin.
// Usage: node web/bench/browser_throughput.mjs PAGE-DIR CORPUS TEST-MODULES-DIR [CHROMIUM]
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';

import { serve } from '../serve.mjs';

const [pageDir, corpusPath, modules, chromiumPath = '/usr/bin/chromium'] = process.argv.slice(2);
const { chromium } = createRequire(join(resolve(modules), 'package.json'))('playwright-core');

const server = await serve(pageDir);
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
try {
  const page = await browser.newPage();
  await page.goto(server.url);
  const results = await page.evaluate(async (text) => {
    const { startFetchedEngine } = await import('./engine.js');
    const corpus = new TextEncoder().encode(text);
    const copies = Math.ceil(100e6 / corpus.length);
    const input = new Uint8Array(corpus.length * copies);
    for (let copy = 0; copy < copies; ++copy) {
      input.set(corpus, copy * corpus.length);
    }
    const best = (run) => {
      let fastest = Infinity;
      for (let round = 0; round < 5; ++round) {
        const start = performance.now();
        run();
        fastest = Math.min(fastest, (performance.now() - start) / 1000);
      }
      return fastest;
    };
    const rows = [`input: ${copies} copies of the corpus, ${(input.length / 1e6).toFixed(1)} MB; best of 5`];
    for (const files of [['wendle-simd128.wasm', 'wendle.wasm'], ['wendle.wasm']]) {
      const wendle = await startFetchedEngine(files.map((file) => new URL(file, location.href)));
      const report = (name, seconds) => rows.push(
        `${`${name}, ${wendle.kernel}`.padEnd(40)} ${seconds.toFixed(3)} s  ${(input.length / seconds / 1e6).toFixed(0)} MB/s`);
      report('translate(bytes)', best(() => wendle.translate(input)));
      report('Translator, 1 MiB chunks', best(() => {
        const translator = new wendle.Translator(() => {});
        for (let at = 0; at < input.length; at += 1 << 20) {
          translator.feed(input.subarray(at, at + (1 << 20)));
        }
        translator.finish();
        translator.close();
      }));
    }
    return rows;
  }, readFileSync(corpusPath, 'latin1'));
  console.log(`${browser.version()}\n${results.join('\n')}`);
} finally {
  await browser.close();
  await server.close();
}
