// The packed package under the linters of its kind: publint, for what
// package.json promises against what the tarball holds, and
// @arethetypeswrong/cli, for what TypeScript finds for each entry under
// each resolution (node10, node16 from CommonJS and from an ES module, and
// bundler) against the JavaScript that runtime or bundler loads.
//
// Environment: WENDLE_PACKAGE (the package's build folder), WENDLE_NPM,
// WENDLE_TEST_MODULES (where the linters are) and WENDLE_WORK (a scratch
// folder of the test's own).
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdirSync, rmSync } from 'node:fs';
import { before, test } from 'node:test';

import { packPackage, toolBin } from './bundle_projects.mjs';

const work = process.env.WENDLE_WORK;
let tarball;

before(() => {
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  tarball = packPackage(process.env.WENDLE_PACKAGE, work);
});

function lint(tool, ...args) {
  const result = spawnSync(toolBin(tool), [...args, tarball], { cwd: work, encoding: 'utf8', env: { ...process.env, NO_COLOR: '1' } });
  return { status: result.status, printed: result.stdout + result.stderr };
}

test('publint, warnings counted as errors, finds nothing', () => {
  const { status, printed } = lint('publint', 'run', '--strict');
  assert.equal(status, 0, printed);
  assert.match(printed, /All good!/);
});

test('@arethetypeswrong/cli, at its strictest, finds no problem in any entry', () => {
  const { status, printed } = lint('attw', '--profile', 'strict', '--format', 'table-flipped');
  assert.equal(status, 0, printed);
  assert.match(printed, /No problems found/);
  for (const entry of ['"wendle"', '"wendle/portable"', '"wendle/fetch"']) {
    assert.ok(printed.includes(entry), `${entry} not checked:\n${printed}`);
  }
});
