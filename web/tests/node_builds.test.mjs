// The package in Node through a build step, as a new user would, in fresh
// `npm init -y` projects ("type": "commonjs", as npm writes it): esbuild's
// bundle for Node, in its default CommonJS format and as an ES module, each
// run from a folder with nothing else in it; and TypeScript with
// `"module": "nodenext"`, which compiles an import to require(), its output
// run where it was built.
//
// Environment: WENDLE_PACKAGE (the package's build folder), WENDLE_NPM,
// WENDLE_TEST_MODULES (where esbuild and TypeScript are) and WENDLE_WORK
// (a scratch folder of the test's own).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync, rmSync } from 'node:fs';
import { join } from 'node:path';
import { before, test } from 'node:test';

import { expectedText, makeProject, packPackage, run, warnings } from './bundle_projects.mjs';

const environment = process.env;
const readme = readFileSync(join(environment.WENDLE_PACKAGE, 'README.md'), 'utf8');
const work = environment.WENDLE_WORK;

let tarball;

before(() => {
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  tarball = packPackage(environment.WENDLE_PACKAGE, work);
});

function runNode(folder, file) {
  const result = spawnSync(process.execPath, [file], { cwd: folder, encoding: 'utf8' });
  assert.equal(result.stderr, '');
  assert.equal(result.status, 0);
  return result.stdout;
}

const script = `import { kernel, translate } from 'wendle';

console.log(translate('Hello there, this is my house') + kernel);
`;

// Each bundle: its project's name, its command (as the README gives it,
// after `npx`) and the file it writes.
const bundles = [
  ['esbuild-node', 'esbuild main.js --bundle --platform=node --outfile=dist/main.js', 'main.js'],
  ['esbuild-node-esm', 'esbuild main.js --bundle --platform=node --format=esm --outfile=dist/main.mjs', 'main.mjs'],
];

test('the README gives the command of each bundle', () => {
  for (const [, command] of bundles) {
    assert.ok(readme.includes(`npx ${command}\n`), `the README has no line "npx ${command}"`);
  }
});

for (const [name, command, output] of bundles) {
  test(`a bundle for Node from "npx ${command}" runs on its own`, () => {
    const folder = makeProject(join(work, name), { tarball, tools: ['esbuild'], files: { 'main.js': script } });
    assert.deepEqual(warnings(run(folder, command)), []);
    const alone = join(work, `${name}-alone`);
    mkdirSync(alone);
    copyFileSync(join(folder, 'dist', output), join(alone, output));
    assert.equal(runNode(alone, output), `${expectedText}simd128\n`);
  });
}

test('TypeScript in a CommonJS project: the import compiles to require(), and runs once `ready` has settled', () => {
  const folder = makeProject(join(work, 'typescript-commonjs'), {
    tarball,
    files: {
      'tsconfig.json': JSON.stringify({ compilerOptions: { module: 'nodenext', strict: true, outDir: 'dist' } }),
      'index.ts': `import { ready, translate } from 'wendle';

ready.then(() => {
  console.log(translate('This thing is mine'));
});
`,
    },
  });
  assert.equal(JSON.parse(readFileSync(join(folder, 'package.json'), 'utf8')).type, 'commonjs');
  run(folder, 'tsc');
  assert.match(readFileSync(join(folder, 'dist', 'index.js'), 'utf8'), /require\("wendle"\)/);
  assert.equal(runNode(folder, 'dist/index.js'), 'Vis fin is mine\n\n');
});
