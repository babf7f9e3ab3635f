// The package bundled for the browser, as a new user would: a fresh project
// for each bundler at its defaults, with the command the README gives, and
// its page opened in the system's Chromium, headless, from a folder below
// the server's root where the bundler's defaults allow it. Each page must
// show the package's example sentence respelled, on the SIMD128 engine,
// with nothing going wrong on it; where the bundler emits the .wasm files,
// a SIMD128 module that cannot be fetched leaves the page on the portable
// one, and with neither, the error names both.
//
// Environment: WENDLE_BUNDLE (the project to build: one of
// bundle_projects.mjs's, by name, or vite-dev), WENDLE_PACKAGE (the
// package's build folder), WENDLE_NPM, WENDLE_TEST_MODULES (where the
// bundlers and playwright-core are), WENDLE_CHROMIUM and WENDLE_WORK (a
// scratch folder of the test's own).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  buildPageProject, expectedText, makeProject, openPage, packPackage, pageProjects, servePageProject, toolBin, warnings,
} from './bundle_projects.mjs';

const environment = process.env;
const { chromium } = createRequire(join(environment.WENDLE_TEST_MODULES, 'package.json'))('playwright-core');
const readme = readFileSync(join(environment.WENDLE_PACKAGE, 'README.md'), 'utf8');
const work = environment.WENDLE_WORK;
const chosen = environment.WENDLE_BUNDLE;

// Vite's development server, as `npx vite` starts it.
const devProject = {
  name: 'vite-dev',
  tools: ['vite'],
  files: pageProjects.find((project) => project.name === 'vite').files,
  command: 'vite',
  engine: 'embedded',
};

const project = pageProjects.find(({ name }) => name === chosen) ?? (chosen === devProject.name ? devProject : null);
if (!project) {
  throw new Error(`WENDLE_BUNDLE names no project: ${JSON.stringify(chosen)}`);
}

let browser;
let tarball;

before(async () => {
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  tarball = packPackage(environment.WENDLE_PACKAGE, work);
  browser = await chromium.launch({ executablePath: environment.WENDLE_CHROMIUM, headless: true });
});

after(async () => {
  await browser?.close();
});

const isWasm = (url) => new URL(url).pathname.endsWith('.wasm');

// What every page must show, and the modules it fetched: none where the
// engine is embedded, the SIMD128 one alone where it is in files.
function assertShown(shown) {
  assert.deepEqual(shown.errors, []);
  assert.equal(shown.output, expectedText);
  assert.equal(shown.kernel, 'simd128');
  assert.deepEqual(shown.responses.filter(({ status }) => status >= 400), []);
  const modules = shown.responses.filter(({ url }) => isWasm(url));
  assert.equal(modules.length, project.engine === 'files' ? 1 : 0, JSON.stringify(modules.map(({ url }) => url)));
}

// The first `count` module requests of a page answered 404 Not Found, the
// rest served as they are; `refused` collects their addresses.
function refuseModules(count, refused) {
  return (route) => {
    if (isWasm(route.request().url()) && refused.length < count) {
      refused.push(route.request().url());
      return route.fulfill({ status: 404, body: 'Not Found' });
    }
    return route.continue();
  };
}

if (project !== devProject) {
  describe(`a page bundled with ${project.name}`, () => {
    const folder = join(work, project.name);
    let printed;
    let server;

    before(async () => {
      printed = buildPageProject(folder, project, tarball);
      server = await servePageProject(folder, project);
    });

    after(async () => {
      await server?.close();
    });

    test('the README gives the command it was built with, which warns of nothing', () => {
      assert.ok(readme.includes(`npx ${project.command}\n`), `the README has no line "npx ${project.command}"`);
      assert.deepEqual(warnings(printed).filter((line) => !project.ownWarnings?.test(line)), []);
    });

    test(`shows the sentence respelled, served from ${project.path ? `/${project.path}` : 'the root'}`, async () => {
      assertShown(await openPage(browser, server.url));
    });

    if (project.engine === 'files') {
      test('a SIMD128 module that cannot be fetched leaves it on the portable one; with neither, the error names both',
        async () => {
          const refused = [];
          const fallen = await openPage(browser, server.url, refuseModules(1, refused));
          assert.deepEqual(fallen.errors.filter((error) => !/404/.test(error)), []);
          assert.equal(fallen.output, expectedText);
          assert.equal(fallen.kernel, 'portable');
          assert.equal(refused.length, 1);

          const none = [];
          const failed = await openPage(browser, server.url, refuseModules(2, none));
          assert.equal(failed.output, '');
          assert.equal(none.length, 2);
          const message = `wendle: no WebAssembly engine could start; tried ${none.map((url) => `${url} (404 Not Found)`).join(', ')}`;
          assert.ok(failed.errors.includes(message), JSON.stringify(failed.errors));
        });
    }
  });
} else {
  // The server on this machine alone, on a port the system picks, where
  // `npx vite` takes port 5173.
  describe('a page on Vite\'s development server', () => {
    let server;

    before(async () => {
      const folder = makeProject(join(work, devProject.name),
        { tarball, tools: devProject.tools, files: devProject.files, type: 'module' });
      server = spawn(toolBin('vite'), ['--host', '127.0.0.1', '--port', '0', '--strictPort'], { cwd: folder });
    });

    after(() => {
      server?.kill();
    });

    test('the README gives the command that started it', () => {
      assert.ok(readme.includes(`npx ${devProject.command}\n`), `the README has no line "npx ${devProject.command}"`);
    });

    test('shows the sentence respelled, and warns of nothing', async () => {
      let printed = '';
      server.stderr.on('data', (data) => {
        printed += data;
      });
      const url = await new Promise((resolve, reject) => {
        server.stdout.on('data', (data) => {
          printed += data;
          // Vite colours its output where CI is set, the port in bold.
          const address = printed.replace(/\x1b\[[0-9;]*m/g, '').match(/http:\/\/127\.0\.0\.1:\d+\//)?.[0];
          if (address) {
            resolve(address);
          }
        });
        server.once('exit', (code) => reject(new Error(`vite stopped (status ${code}): ${printed}`)));
      });
      assertShown(await openPage(browser, url));
      assert.deepEqual(warnings(printed.replace(/\x1b\[[0-9;]*m/g, '')), []);
    });
  });
}
