// Throughput of the WebAssembly engine in Node, each build, beside the
// native program's, on the corpus repeated to about 100 MB; and the time
// of one translate() call on a short text.
// Usage: node web/bench/node_throughput.mjs NPM-DIR CORPUS [NATIVE-WENDLE]
import { spawnSync } from 'node:child_process';
import { closeSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const [npmDir, corpusPath, native] = process.argv.slice(2);
const corpus = readFileSync(corpusPath);
const copies = Math.ceil(100e6 / corpus.length);
const input = Buffer.concat(Array(copies).fill(corpus));
const rounds = 5;

function best(run) {
  let fastest = Infinity;
  for (let round = 0; round < rounds; ++round) {
    const start = process.hrtime.bigint();
    run();
    fastest = Math.min(fastest, Number(process.hrtime.bigint() - start) / 1e9);
  }
  return fastest;
}

function report(name, seconds) {
  console.log(`${name.padEnd(40)} ${seconds.toFixed(3)} s  ${(input.length / seconds / 1e6).toFixed(0)} MB/s`);
}

console.log(`input: ${copies} copies of ${corpusPath}, ${(input.length / 1e6).toFixed(1)} MB; best of ${rounds}`);
for (const entry of ['node.js', 'node-portable.js']) {
  const wendle = await import(pathToFileURL(resolve(npmDir, entry)));
  report(`translate(bytes), ${wendle.kernel}`, best(() => wendle.translate(input)));
  report(`Translator, 1 MiB chunks, ${wendle.kernel}`, best(() => {
    const translator = new wendle.Translator(() => {});
    for (let at = 0; at < input.length; at += 1 << 20) {
      translator.feed(input.subarray(at, at + (1 << 20)));
    }
    translator.finish();
    translator.close();
  }));
  // What the page pays at each key: one call on a short text, where the
  // cost of setting up a call shows.
  const calls = 20_000;
  const short = 'Hello there, this is my house. The lady thought nothing of it\n'.repeat(16);
  const seconds = best(() => {
    for (let call = 0; call < calls; ++call) {
      wendle.translate(short);
    }
  });
  console.log(`${`translate(${short.length} chars), ${wendle.kernel}`.padEnd(40)} ${(seconds / calls * 1e6).toFixed(2)} µs a call`);
}

if (native) {
  const directory = mkdtempSync(join(tmpdir(), 'wendle-bench-'));
  const file = join(directory, 'input.txt');
  writeFileSync(file, input);
  report('native program, file to /dev/null', best(() => {
    const descriptor = openSync(file, 'r');
    spawnSync(native, { stdio: [descriptor, 'ignore', 'ignore'] });
    closeSync(descriptor);
  }));
  rmSync(directory, { recursive: true });
}
