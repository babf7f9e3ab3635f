// What the package costs a page, for each bundler and each way its engine
// reaches the page (embedded in the JavaScript, or as .wasm files the
// bundler emits): the bytes the page downloads, as they are and gzipped,
// and the time from the start of navigation until its output is on the
// page, in headless Chromium on 127.0.0.1, each page loaded afresh, beside
// a page with no engine that writes the same text. Then what it costs in
// Node: the time an import or a require() of it takes, beside an empty
// module's, and the engine's memory, at start and for each Translator.
// Usage: node web/bench/bundle_costs.mjs NPM-DIR TEST-MODULES-DIR [LOADS] [CHROMIUM]
import { spawnSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { gzipSync } from 'node:zlib';

import { serve } from '../serve.mjs';
import {
  buildPageProject, expectedText, openPage, packPackage, pageProjects, servePageProject,
} from '../tests/bundle_projects.mjs';

const [npmDir, modules, loadsArgument = '20', chromiumPath = '/usr/bin/chromium'] = process.argv.slice(2);
const loads = Number(loadsArgument);
process.env.WENDLE_TEST_MODULES = resolve(modules);
process.env.WENDLE_NPM ??= 'npm';
const { chromium } = createRequire(join(resolve(modules), 'package.json'))('playwright-core');

const work = resolve(npmDir, '..', 'bundle-costs');
rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
const tarball = packPackage(resolve(npmDir), work);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`.padStart(10);
const ms = (time) => `${time.toFixed(1)} ms`;

// The page with no engine: the same page, its text written as it is.
const baseline = join(work, 'no-engine');
mkdirSync(baseline);
writeFileSync(join(baseline, 'index.html'), '<!doctype html>\n<html lang="en">\n<title>wendle</title>\n'
  + '<link rel="icon" href="data:,">\n<pre id="output"></pre>\n<p id="kernel"></p>\n<script src="main.js"></script>\n</html>\n');
writeFileSync(join(baseline, 'main.js'),
  `document.getElementById('output').textContent = ${JSON.stringify(expectedText)};\n`);

const pages = [{ name: 'no engine', engine: '—', open: () => serve(baseline) }];
for (const project of pageProjects) {
  const folder = join(work, project.name);
  buildPageProject(folder, project, tarball);
  pages.push({ name: project.name, engine: project.engine, open: () => servePageProject(folder, project) });
}

const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
console.log(`${browser.version()}; each page loaded ${loads} times, each time in a fresh context, the pages in turn;`
  + ' the median start-up, and the fastest');
console.log(`${'page'.padEnd(16)}${'engine'.padEnd(10)}${'download'.padStart(10)}${'gzipped'.padStart(10)}`
  + `${'of it .wasm'.padStart(12)}${'start-up'.padStart(11)}${'fastest'.padStart(10)}`);
const servers = await Promise.all(pages.map(({ open }) => open()));
try {
  const times = pages.map(() => []);
  const last = [];
  for (let load = 0; load < loads; ++load) {
    for (const [index, { name }] of pages.entries()) {
      const shown = await openPage(browser, servers[index].url);
      if (shown.output !== expectedText || shown.errors.length > 0) {
        throw new Error(`${name}: the page showed ${JSON.stringify(shown.output)}; ${shown.errors.join('; ')}`);
      }
      times[index].push(shown.shownAt);
      last[index] = shown;
    }
  }
  for (const [index, { name, engine }] of pages.entries()) {
    const { responses } = last[index];
    const total = responses.reduce((sum, { bytes }) => sum + bytes.length, 0);
    const gzipped = responses.reduce((sum, { bytes }) => sum + gzipSync(bytes).length, 0);
    const wasm = responses.filter(({ url }) => new URL(url).pathname.endsWith('.wasm'))
      .reduce((sum, { bytes }) => sum + bytes.length, 0);
    console.log(`${name.padEnd(16)}${engine.padEnd(10)}${kib(total)}${kib(gzipped)}${kib(wasm).padStart(12)}`
      + `${ms(median(times[index])).padStart(11)}${ms(Math.min(...times[index])).padStart(10)}`);
  }
} finally {
  await Promise.all(servers.map((server) => server.close()));
  await browser.close();
}

// Node: each way of loading the package, in a fresh process each time, in
// a project that has it installed, beside the import of an empty module,
// which starts Node's ES module loader as the others do.
const project = join(work, 'node');
mkdirSync(project);
spawnSync(process.env.WENDLE_NPM, ['init', '-y'], { cwd: project });
spawnSync(process.env.WENDLE_NPM, ['install', '--offline', '--no-audit', '--no-fund', tarball], { cwd: project });
writeFileSync(join(project, 'empty.mjs'), '');
const ways = [
  ['an empty ES module', "const start = performance.now(); await import('./empty.mjs'); console.log(performance.now() - start);"],
  ['import', "const start = performance.now(); await import('wendle'); console.log(performance.now() - start);"],
  ['require() and ready', "const start = performance.now(); await require('wendle').ready; console.log(performance.now() - start);"],
];
console.log(`\nNode ${process.version}; ${loads} processes for each, in turn; the median, and the fastest`);
const nodeTimes = ways.map(() => []);
for (let load = 0; load < loads; ++load) {
  for (const [index, [, script]] of ways.entries()) {
    const run = spawnSync(process.execPath, ['--input-type=commonjs', '-e', `(async () => { ${script} })()`],
      { cwd: project, encoding: 'utf8' });
    nodeTimes[index].push(Number(run.stdout));
  }
}
for (const [index, [way]] of ways.entries()) {
  console.log(`${way.padEnd(22)}${ms(median(nodeTimes[index])).padStart(10)}${ms(Math.min(...nodeTimes[index])).padStart(10)}`);
}
const memory = spawnSync(process.execPath, ['--input-type=module', '-e', `
  import { Translator, engineMemoryBytes } from 'wendle';
  const start = engineMemoryBytes();
  const translators = Array.from({ length: 1000 }, () => new Translator(() => {}));
  console.log(start, (engineMemoryBytes() - start) / translators.length);
`], { cwd: project, encoding: 'utf8' }).stdout.split(' ').map(Number);
console.log(`engine memory at start ${kib(memory[0]).trim()}; each Translator ${kib(memory[1]).trim()} (1000 made)`);
