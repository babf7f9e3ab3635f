// The WebAssembly modules of this tree's wasm build against another
// build's, such as a release's: each build's own throughput commands, in
// Node and in headless Chromium, the builds taking turns, each row's best
// kept. Each build is measured by the scripts of the tree it was built
// from, so that a build is timed as its own tree times it.
// Usage: node web/bench/compare_builds.mjs OTHER-BUILD-DIR CORPUS [ROUNDS]
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const [otherBuild, corpus, roundsArgument = '3'] = process.argv.slice(2);
if (!otherBuild || !corpus) {
  console.error('usage: node web/bench/compare_builds.mjs OTHER-BUILD-DIR CORPUS [ROUNDS]');
  process.exit(2);
}
const rounds = Number(roundsArgument);
if (!Number.isInteger(rounds) || rounds < 1) {
  console.error(`compare_builds: ROUNDS is a whole number of at least 1, not ${roundsArgument}`);
  process.exit(2);
}

const thisTree = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

// The tree a build was configured from, as its CMake cache names it.
function sourceOf(build) {
  const cache = readFileSync(join(build, 'CMakeCache.txt'), 'utf8');
  const line = cache.split('\n').find((entry) => entry.startsWith('CMAKE_HOME_DIRECTORY:'));
  if (!line) {
    throw new Error(`compare_builds: ${build}/CMakeCache.txt names no source directory`);
  }
  return line.slice(line.indexOf('=') + 1);
}

const builds = [
  { name: 'other build', directory: resolve(otherBuild) },
  { name: 'this build', directory: join(thisTree, 'build', 'wasm') },
].map((build) => ({ ...build, source: sourceOf(build.directory) }));

const benches = [
  { name: 'Node', script: 'node_throughput.mjs', argumentsOf: (build) => [join(build, 'npm'), corpus] },
  {
    name: 'Chromium',
    script: 'browser_throughput.mjs',
    argumentsOf: (build) => [join(build, 'web'), corpus, join(build, 'test-modules')],
  },
];

// A throughput row as the scripts print it: its name, seconds, MB/s.
const row = /^(.*\S)\s+[0-9.]+ s\s+([0-9]+) MB\/s$/;

// best.get(bench).get(row name).get(build name): the highest MB/s seen.
const best = new Map(benches.map((bench) => [bench.name, new Map()]));
// What each bench's first line says: the browser's version, for Chromium.
const firstLines = new Map();

function run(bench, build) {
  const script = join(build.source, 'web', 'bench', bench.script);
  const result = spawnSync(process.execPath, [script, ...bench.argumentsOf(build.directory)], {
    cwd: build.source,
    encoding: 'utf8',
    maxBuffer: 1 << 24,
  });
  if (result.status !== 0) {
    throw new Error(`compare_builds: ${script} failed (${result.status ?? result.signal}):\n${result.stderr}`);
  }
  firstLines.set(bench.name, result.stdout.split('\n')[0]);
  for (const line of result.stdout.split('\n')) {
    const match = row.exec(line);
    if (match) {
      const rows = best.get(bench.name);
      if (!rows.has(match[1])) {
        rows.set(match[1], new Map());
      }
      const seen = rows.get(match[1]);
      seen.set(build.name, Math.max(seen.get(build.name) ?? 0, Number(match[2])));
    }
  }
}

// The builds swap places each round, so that neither always runs first.
for (let round = 0; round < rounds; ++round) {
  const order = round % 2 === 0 ? builds : [...builds].reverse();
  for (const bench of benches) {
    for (const build of order) {
      run(bench, build);
    }
  }
}

console.log(`Node ${process.version}; best of ${rounds} runs of each command, each run best of its own rounds`);
console.log(`other build: ${builds[0].directory}, from ${builds[0].source}`);
for (const bench of benches) {
  console.log(`\n${bench.name}: ${firstLines.get(bench.name)}\n\n| run | other build | this build | this / other |\n|---|---|---|---|`);
  for (const [name, seen] of best.get(bench.name)) {
    const other = seen.get('other build');
    const mine = seen.get('this build');
    if (other !== undefined && mine !== undefined) {
      console.log(`| ${name} | ${other} MB/s | ${mine} MB/s | ${(mine / other).toFixed(2)}x |`);
    }
  }
}
