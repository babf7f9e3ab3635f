// Fresh projects that use the package as a user would with each bundler,
// at the bundler's defaults, and what their pages do in Chromium: the
// bundler tests hold each to what the README says, and
// web/bench/bundle_costs.mjs weighs each way the engine reaches the page.
//
// A project is `npm init -y`, the packed package installed offline, its
// files, and the bundler's command, run as `npx` would run it. The
// bundlers are the ones web/tests/package-lock.json pins, installed once
// in the test modules and linked into each project's node_modules.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';

import { serve } from '../serve.mjs';

export const expectedText = "'ello fere, vis is me 'ahse\n";

// What each page runs: the package's own example sentence, and the kernel.
const pageScript = (from) => `import { kernel, translate } from '${from}';

document.getElementById('output').textContent = translate('Hello there, this is my house');
document.getElementById('kernel').textContent = kernel;
`;

// A page that loads `script` as a classic script or as a module, and asks
// for no icon.
const page = (script, type) => `<!doctype html>
<html lang="en">
<title>wendle</title>
<link rel="icon" href="data:,">
<pre id="output"></pre>
<p id="kernel"></p>
<script${type === 'module' ? ' type="module"' : ''} src="${script}"></script>
</html>
`;

// Each page project: its files, the tools it installs, its command (as the
// README gives it, after `npx`) and the warnings the tool gives of its own
// accord, the folder to serve and the path of the page in it, and how its
// engine arrives: embedded in the JavaScript, or as .wasm files the
// bundler emits.
export const pageProjects = [
  {
    name: 'esbuild',
    tools: ['esbuild'],
    files: { 'main.js': pageScript('wendle'), 'dist/index.html': page('main.js', 'classic') },
    command: 'esbuild main.js --bundle --outfile=dist/main.js',
    serve: '.',
    path: 'dist/',
    engine: 'embedded',
  },
  {
    name: 'webpack',
    tools: ['webpack', 'webpack-cli'],
    files: { 'src/index.js': pageScript('wendle'), 'dist/index.html': page('main.js', 'classic') },
    command: 'webpack',
    // Its own, when no configuration names a mode.
    ownWarnings: /WARN_WEBPACK_NO_MODE|compiled with 1 warning/,
    serve: '.',
    path: 'dist/',
    engine: 'embedded',
  },
  {
    name: 'vite',
    tools: ['vite'],
    files: { 'main.js': pageScript('wendle'), 'index.html': page('/main.js', 'module') },
    command: 'vite build',
    serve: 'dist',
    path: '',
    engine: 'embedded',
  },
  {
    name: 'rollup',
    tools: ['rollup', '@rollup/plugin-node-resolve'],
    files: { 'main.js': pageScript('wendle'), 'dist/index.html': page('main.js', 'module') },
    command: 'rollup main.js --file dist/main.js --plugin node-resolve',
    serve: '.',
    path: 'dist/',
    engine: 'embedded',
  },
  {
    name: 'webpack-fetch',
    tools: ['webpack', 'webpack-cli'],
    files: { 'src/index.js': pageScript('wendle/fetch'), 'dist/index.html': page('main.js', 'classic') },
    command: 'webpack',
    ownWarnings: /WARN_WEBPACK_NO_MODE|compiled with 1 warning/,
    serve: '.',
    path: 'dist/',
    engine: 'files',
  },
  {
    name: 'vite-fetch',
    tools: ['vite'],
    files: { 'main.js': pageScript('wendle/fetch'), 'index.html': page('./main.js', 'module') },
    command: 'vite build --base=./',
    serve: '.',
    path: 'dist/',
    engine: 'files',
  },
];

// Environment: WENDLE_NPM (the npm to run) and WENDLE_TEST_MODULES.
const npm = (cwd, ...args) => execFileSync(process.env.WENDLE_NPM, args,
  { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });

export const toolBin = (tool) => join(process.env.WENDLE_TEST_MODULES, 'node_modules', '.bin', tool);

export function packPackage(packageDir, work) {
  return join(work, npm(work, 'pack', '--silent', packageDir).trim());
}

// A fresh project in `folder`, with the package from `tarball` installed,
// `tools` linked in, `files` written, and `type` its package type.
export function makeProject(folder, { tarball, tools = [], files = {}, type }) {
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  npm(folder, 'init', '-y');
  if (type) {
    npm(folder, 'pkg', 'set', `type=${type}`);
  }
  npm(folder, 'install', '--offline', '--no-audit', '--no-fund', tarball);
  for (const tool of tools) {
    const link = join(folder, 'node_modules', tool);
    mkdirSync(dirname(link), { recursive: true });
    symlinkSync(join(process.env.WENDLE_TEST_MODULES, 'node_modules', tool), link);
  }
  for (const [file, text] of Object.entries(files)) {
    mkdirSync(dirname(join(folder, file)), { recursive: true });
    writeFileSync(join(folder, file), text);
  }
  return folder;
}

// Runs `command` (a tool and its arguments, as after `npx`) in `folder`,
// and gives what it printed, on either stream.
export function run(folder, command) {
  const [tool, ...args] = command.split(' ');
  const result = spawnSync(toolBin(tool), args, { cwd: folder, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  const printed = result.stdout + result.stderr;
  if (result.status !== 0) {
    throw new Error(`${command} in ${folder} failed (status ${result.status}):\n${printed}`);
  }
  return printed;
}

// The lines of a tool's output that warn of something, as esbuild ("▲
// [WARNING]"), Rollup ("(!)"), webpack ("WARNING") and Vite ("[plugin
// ...]", as in "Module "node:fs/promises" has been externalized") write
// them.
export const warnings = (printed) => printed.split('\n').filter((line) => /warn|\(!\)|\[plugin /i.test(line));

// Builds a page project, and gives what the bundler printed.
export function buildPageProject(folder, project, tarball) {
  makeProject(folder, { tarball, tools: project.tools, files: project.files, type: 'module' });
  return run(folder, project.command);
}

// Loads a built project's page in a fresh context of `browser` and
// resolves to what it showed: its output and kernel, every response (its
// address, status and body), what went wrong on it, and `shownAt`, the time from
// the start of navigation to the output's appearing, in milliseconds.
// `route`, if given, handles the page's requests first.
export async function openPage(browser, url, route) {
  const context = await browser.newContext();
  try {
    if (route) {
      await context.route('**/*', route);
    }
    const page = await context.newPage();
    await page.addInitScript(() => {
      new MutationObserver((records, observer) => {
        if (document.getElementById('output')?.textContent) {
          window.wendleShownAt = performance.now();
          observer.disconnect();
        }
      }).observe(document, { childList: true, subtree: true, characterData: true });
    });
    const errors = [];
    const responses = [];
    page.on('pageerror', (error) => errors.push(error.message));
    page.on('console', (message) => {
      if (message.type() === 'error') {
        errors.push(message.text());
      }
    });
    page.on('requestfailed', (request) => errors.push(`${request.url()}: ${request.failure()?.errorText}`));
    page.on('response', (response) => responses.push(response));
    // The output, or the error that keeps it from the page; a wait that
    // loses the race ends with the context.
    const failed = new Promise((resolve) => {
      page.once('pageerror', resolve);
    });
    await page.goto(url);
    const output = page.waitForFunction(() => document.getElementById('output').textContent);
    output.catch(() => {});
    await Promise.race([output, failed]);
    const shown = await page.evaluate(() => ({
      output: document.getElementById('output').textContent,
      kernel: document.getElementById('kernel').textContent,
      shownAt: window.wendleShownAt ?? null,
    }));
    const bodies = await Promise.all(responses.map(async (response) => ({
      url: response.url(),
      status: response.status(),
      bytes: response.ok() ? await response.body() : Buffer.alloc(0),
    })));
    return { ...shown, responses: bodies, errors };
  } finally {
    await context.close();
  }
}

// Serves a built page project and resolves to its page's address and a
// function that stops the server.
export async function servePageProject(folder, project) {
  const server = await serve(join(folder, project.serve));
  return { url: server.url + project.path, close: server.close };
}
