// What the binding makes of what an engine says about itself, on a stand-in
// for the module's exports: a kernel or a rule place it does not know is an
// error, not a value it passes on unchecked.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { OutputGatherer, gatheredBytes } from '../npm/gather.js';
import { kernelOf, ruleTable } from '../npm/load.js';

// Exports that name `kernel` and hold one rule applying at `place`.
function standIn({ kernel = 'scalar', place = 0 } = {}) {
  const memory = new WebAssembly.Memory({ initial: 1 });
  const bytes = new Uint8Array(memory.buffer);
  const strings = {};
  let end = 16;
  for (const [name, value] of [['kernel', kernel], ['pattern', 'H'], ['replacement', "'"]]) {
    const encoded = new TextEncoder().encode(value);
    bytes.set(encoded, end);
    strings[name] = [end, encoded.length];
    end += encoded.length;
  }
  return {
    memory,
    wendle_kernel_name: () => strings.kernel[0],
    wendle_kernel_name_size: () => strings.kernel[1],
    wendle_rule_count: () => 1,
    wendle_rule_place: () => place,
    wendle_rule_pattern: () => strings.pattern[0],
    wendle_rule_pattern_size: () => strings.pattern[1],
    wendle_rule_replacement: () => strings.replacement[0],
    wendle_rule_replacement_size: () => strings.replacement[1],
  };
}

test('each kernel the engine has gets the package\'s name for it; any other is an error', () => {
  assert.equal(kernelOf(standIn({ kernel: 'scalar' })), 'portable');
  assert.equal(kernelOf(standIn({ kernel: 'simd128' })), 'simd128');
  for (const unknown of ['avx2', 'sse2', '', 'SIMD128']) {
    assert.throws(() => kernelOf(standIn({ kernel: unknown })),
      new Error(`wendle: the engine runs a kernel this binding does not know: ${JSON.stringify(unknown)}`));
  }
});

test('a rule\'s place is the start of a piece or anywhere; any other is an error', () => {
  assert.deepEqual(ruleTable(standIn({ place: 0 })), [{ where: 'start', pattern: 'H', replacement: "'" }]);
  assert.equal(ruleTable(standIn({ place: 1 }))[0].where, 'anywhere');
  assert.throws(() => ruleTable(standIn({ place: 2 })), /rule 0 applies at a place this binding does not know/);
});

test('gathered output: every byte once and in order, in buffers of at most a MiB, each a copy of the engine\'s memory', () => {
  // The sizes of the views the engine gives, and how many bytes it says to
  // expect: all in one buffer, views that fill buffers exactly or cross
  // their ends, a view larger than a buffer, and more than was expected.
  const cases = [
    [[10, 20, 30], 60],
    [[gatheredBytes / 2, gatheredBytes / 2, gatheredBytes / 2], 3 * gatheredBytes / 2],
    [[65_536, 65_536, 65_536], 3 * 65_536],
    [[100, gatheredBytes + 5, 100], gatheredBytes + 205],
    [[70_000, 70_000], 10],
  ];
  for (const [sizes, expected] of cases) {
    const memory = new Uint8Array(Math.max(...sizes));
    const passed = [];
    const gatherer = new OutputGatherer((bytes) => passed.push(bytes), expected);
    const given = Buffer.alloc(sizes.reduce((sum, size) => sum + size, 0));
    let next = 0;
    for (const size of sizes) {
      for (let at = 0; at < size; ++at) {
        memory[at] = next % 251;
        given[next++] = memory[at];
      }
      gatherer.take(memory.subarray(0, size));
      // The engine's next call writes over its memory.
      memory.fill(255);
    }
    gatherer.passOn();
    const largest = Math.max(gatheredBytes, ...sizes);
    assert.ok(passed.every((bytes) => bytes.length > 0 && bytes.buffer.byteLength <= largest), JSON.stringify(sizes));
    assert.ok(Buffer.concat(passed).equals(given), JSON.stringify(sizes));
  }
});
