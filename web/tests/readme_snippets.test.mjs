// The package README's commands and examples, run exactly as written: its
// install commands, in the source tree and then in a fresh `npm init -y`
// project for each example, with npm offline and its engine check made
// strict through npm's environment; so the README's way to the package,
// its words on loading it (an .mjs file, "type": "module", CommonJS
// through require() and `ready`) and the `engines` field are held to this
// Node.
//
// The README marks each block by a name after the block's language: the
// `sh` blocks in-the-source-tree and in-your-project install the package,
// and for each example file a `sh` block runs first in the project, the
// `js` block is that file, and the `text` block is what `node <file>`
// prints.
//
// Environment: WENDLE_SOURCE (the source tree), WENDLE_PACKAGE (the
// package's build folder, README included, which must be the source
// tree's build/wasm/npm that the README builds), WENDLE_NPM (the npm to
// run) and WENDLE_WORK (a scratch folder of the test's own).
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { lstatSync, mkdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { delimiter, dirname, join } from 'node:path';
import { before, test } from 'node:test';

const source = process.env.WENDLE_SOURCE;
const packageDir = process.env.WENDLE_PACKAGE;
const work = process.env.WENDLE_WORK;
const readme = readFileSync(join(packageDir, 'README.md'), 'utf8');

// Every marked block, by name and language.
const examples = new Map();
for (const [, language, name, body] of readme.matchAll(/^```(\w+) (\S+)\n(.*?)^```$/gms)) {
  const example = examples.get(name) ?? {};
  example[language] = body;
  examples.set(name, example);
}
const inTheSourceTree = examples.get('in-the-source-tree')?.sh;
const inYourProject = examples.get('in-your-project')?.sh;
examples.delete('in-the-source-tree');
examples.delete('in-your-project');

// The README's placeholder for the source tree's path.
const sourcePlaceholder = 'path/to/wendle';

const shellEnvironment = {
  ...process.env,
  PATH: [dirname(process.env.WENDLE_NPM), dirname(process.execPath), process.env.PATH].join(delimiter),
  npm_config_offline: 'true',
  npm_config_engine_strict: 'true',
  npm_config_audit: 'false',
  npm_config_fund: 'false',
};
const shell = (cwd, script) => execFileSync('sh', ['-e', '-c', script], { cwd, env: shellEnvironment, stdio: ['ignore', 'pipe', 'pipe'] });
const npm = (cwd, ...args) => execFileSync(process.env.WENDLE_NPM, args, { cwd, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });

// A fresh project with the package installed as the README says.
function project(name) {
  const folder = join(work, name);
  mkdirSync(folder);
  npm(folder, 'init', '-y');
  shell(folder, inYourProject.replaceAll(sourcePlaceholder, source));
  assert.ok(!lstatSync(join(folder, 'node_modules', 'wendle')).isSymbolicLink(),
    'the package is installed as a link into the source tree, not as a copy of its own');
  return folder;
}

before(() => {
  assert.ok(inTheSourceTree && inYourProject, 'the README gives no install commands for the source tree and a project');
  assert.equal(realpathSync(join(source, 'build', 'wasm', 'npm')), realpathSync(packageDir),
    "the README's commands build the source tree's build/wasm: run these tests in that build, the wasm preset's");
  assert.ok(inYourProject.includes(sourcePlaceholder), `the README's install in a project has no ${sourcePlaceholder}`);
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  shell(source, inTheSourceTree);
});

test('the README shows use from an .mjs file, from "type": "module", and from CommonJS', () => {
  assert.deepEqual([...examples.keys()].sort(), ['example.mjs', 'main.cjs', 'main.js']);
  assert.match(examples.get('main.js').sh, /npm pkg set type=module/);
  assert.match(examples.get('main.cjs').js, /require\('wendle'\)/);
  assert.match(examples.get('main.cjs').js, /\.ready\b/);
});

for (const [file, example] of examples) {
  test(`the README's ${file}, run as written, prints what the README shows`, () => {
    const folder = project(file.replaceAll('.', '-'));
    if (example.sh) {
      shell(folder, example.sh);
    }
    writeFileSync(join(folder, file), example.js);
    const run = spawnSync(process.execPath, [file], { cwd: folder, encoding: 'utf8' });
    assert.equal(run.stderr, '');
    assert.equal(run.status, 0);
    assert.equal(run.stdout, example.text);
  });
}

test('from require(), before `ready` settles, each export throws the error the README shows', () => {
  const folder = project('require');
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
  const run = spawnSync(process.execPath, ['-e', script], { cwd: folder, encoding: 'utf8' });
  assert.equal(run.stderr, '');
  const errors = run.stdout.trimEnd().split('\n');
  assert.equal(errors.length, early.length);
  assert.ok(readme.includes(`\n${errors[0]}\n`), `the README does not show ${errors[0]}`);
  for (const [index, error] of errors.entries()) {
    assert.match(error, /^Error: wendle: .* before the engine has started: await require\('wendle'\)\.ready first$/, early[index]);
  }
});
