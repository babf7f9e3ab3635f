// The loader on each way an entry has its modules, on a copy of the
// installed package with a module taken away or spoilt: the SIMD128 module
// passed over for the portable one, and, with none left that starts, an
// error that names each module tried and what stopped it.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { after, test } from 'node:test';

const installed = dirname(fileURLToPath(import.meta.resolve('wendle/package.json')));
const scratch = mkdtempSync(join(tmpdir(), 'wendle-loader-'));
after(() => rmSync(scratch, { recursive: true }));

// Bytes that are no WebAssembly module, and a module in base64 that is none.
const notWasm = 'not a WebAssembly module';
const notWasmModule = `export default '${Buffer.from(notWasm).toString('base64')}';\n`;

const spoil = {
  remove: (path) => rmSync(path),
  garble: (path) => writeFileSync(path, path.endsWith('.js') ? notWasmModule : notWasm),
};

let copies = 0;

// The entry of a fresh copy of the package, with `changes` made to it.
async function load(entry, changes) {
  const copy = join(scratch, String(++copies));
  cpSync(installed, copy, { recursive: true });
  for (const [file, how] of changes) {
    spoil[how](join(copy, file));
  }
  return { copy, loaded: import(pathToFileURL(join(copy, entry)).href) };
}

const simdFile = 'wendle-simd128.wasm';
const portableFile = 'wendle.wasm';
const simdEmbedded = 'embedded-wendle-simd128.js';
const portableEmbedded = 'embedded-wendle.js';

const fallbacks = [
  ['node.js', [], 'simd128'],
  ['node.js', [[simdFile, 'remove']], 'portable'],
  ['node.js', [[simdFile, 'garble']], 'portable'],
  ['index.js', [], 'simd128'],
  ['index.js', [[simdEmbedded, 'garble']], 'portable'],
];

test('the SIMD128 module that cannot be read or compiled is passed over for the portable one', async () => {
  for (const [entry, changes, kernel] of fallbacks) {
    const wendle = await (await load(entry, changes)).loaded;
    assert.equal(wendle.kernel, kernel, `${entry} with ${JSON.stringify(changes)}`);
    assert.equal(wendle.translate('Hello there, this is my house'), "'ello fere, vis is me 'ahse\n");
  }
});

// With no module that starts, what the error must name for each: the file
// or the embedded module, and what stopped it.
const failures = [
  ['node.js', [[simdFile, 'remove'], [portableFile, 'remove']],
    (copy) => [`${join(copy, simdFile)} (ENOENT`, `${join(copy, portableFile)} (ENOENT`]],
  ['node.js', [[simdFile, 'garble'], [portableFile, 'remove']],
    (copy) => [`${join(copy, simdFile)} (WebAssembly.Module(): expected magic word`, `${join(copy, portableFile)} (ENOENT`]],
  ['node-portable.js', [[portableFile, 'garble']],
    (copy) => [`${join(copy, portableFile)} (WebAssembly.Module(): expected magic word`]],
  ['index.js', [[simdEmbedded, 'garble'], [portableEmbedded, 'garble']],
    () => [`${simdFile}, embedded (WebAssembly.Module(): expected magic word`, `${portableFile}, embedded (WebAssembly.Module()`]],
  ['portable.js', [[portableEmbedded, 'garble']],
    () => [`${portableFile}, embedded (WebAssembly.Module(): expected magic word`]],
];

test('with no module that starts, the error names each one tried, in order, and what stopped it', async () => {
  for (const [entry, changes, named] of failures) {
    const { copy, loaded } = await load(entry, changes);
    await assert.rejects(loaded, (error) => {
      assert.match(error.message, /^wendle: no WebAssembly engine could start; tried /);
      let from = 0;
      for (const part of named(copy)) {
        const at = error.message.indexOf(part, from);
        assert.ok(at >= from, `${entry}: ${JSON.stringify(part)} not in order in ${JSON.stringify(error.message)}`);
        from = at + part.length;
      }
      return true;
    });
  }
});
