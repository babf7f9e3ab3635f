// The package README's examples, run exactly as written, each in a fresh
// `npm init -y` project with the packed package installed offline and
// npm's engine check made strict: so the README's words on loading the
// package (an .mjs file, "type": "module", CommonJS through require() and
// `ready`) and the `engines` field are held to this Node.
//
// The README marks each example by a file name after the block's language:
// a `sh` block runs first in the project, the `js` block is that file,
// and the `text` block is what `node <file>` prints.
//
// Environment: WENDLE_PACKAGE (the package's build folder, README
// included), WENDLE_NPM (the npm to run) and WENDLE_WORK (a scratch
// folder of the test's own).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';

const packageDir = process.env.WENDLE_PACKAGE;
const work = process.env.WENDLE_WORK;
const readme = readFileSync(join(packageDir, 'README.md'), 'utf8');

// Every marked block, by file name and language.
const examples = new Map();
for (const [, language, file, body] of readme.matchAll(/^```(\w+) (\S+)\n(.*?)^```$/gms)) {
  const example = examples.get(file) ?? {};
  example[language] = body;
  examples.set(file, example);
}

const npm = (cwd, ...args) => execFileSync(process.env.WENDLE_NPM, args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });

let tarball;

before(() => {
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  tarball = join(work, npm(work, 'pack', '--silent', packageDir).trim());
});

test('the README shows use from an .mjs file, from "type": "module", and from CommonJS', () => {
  assert.deepEqual([...examples.keys()].sort(), ['example.mjs', 'main.cjs', 'main.js']);
  assert.match(examples.get('main.js').sh, /npm pkg set type=module/);
  assert.match(examples.get('main.cjs').js, /require\('wendle'\)/);
  assert.match(examples.get('main.cjs').js, /\.ready\b/);
});

for (const [file, example] of examples) {
  test(`the README's ${file}, run as written, prints what the README shows`, () => {
    const project = join(work, file.replaceAll('.', '-'));
    mkdirSync(project);
    npm(project, 'init', '-y');
    npm(project, 'install', '--offline', '--engine-strict', '--no-audit', '--no-fund', tarball);
    if (example.sh) {
      execFileSync('sh', ['-e', '-c', example.sh], { cwd: project, stdio: ['ignore', 'pipe', 'pipe'] });
    }
    writeFileSync(join(project, file), example.js);
    const run = spawnSync(process.execPath, [file], { cwd: project, encoding: 'utf8' });
    assert.equal(run.stderr, '');
    assert.equal(run.status, 0);
    assert.equal(run.stdout, example.text);
  });
}

test('from require(), before `ready` settles, each export throws the error the README shows', () => {
  const project = join(work, 'require');
  mkdirSync(project);
  npm(project, 'init', '-y');
  npm(project, 'install', '--offline', '--no-audit', '--no-fund', tarball);
  const early = [
    "w.translate('the')",
    'new w.Translator(() => {})',
    'w.rules',
    'w.kernel',
    'w.engineMemoryBytes()',
  ];
  const script = `const w = require('wendle');
for (const use of ${JSON.stringify(early)}) {
  try { eval(use); console.log('no error: ' + use); } catch (error) { console.log(String(error)); }
}`;
  const run = spawnSync(process.execPath, ['-e', script], { cwd: project, encoding: 'utf8' });
  assert.equal(run.stderr, '');
  const errors = run.stdout.trimEnd().split('\n');
  assert.equal(errors.length, early.length);
  assert.ok(readme.includes(`\n${errors[0]}\n`), `the README does not show ${errors[0]}`);
  for (const [index, error] of errors.entries()) {
    assert.match(error, /^Error: wendle: .* before the engine has started: await require\('wendle'\)\.ready first$/, early[index]);
  }
});
