// wendle's engine, compiled to WebAssembly, bound to JavaScript: translate()
// for a whole text and Translator for a stream. The same files serve Node,
// browsers and bundles; only the way the module's bytes are had differs,
// which each entry chooses. Each job has a file of its own: loading
// (load.js), the one-shot translate (translate.js), the streaming
// Translator (translator.js, which buffers its output with gather.js),
// both on the engine's translators (stream.js).
import { instantiate, instantiateFetched, kernelOf, ruleTable } from './load.js';
import { makeTranslate } from './translate.js';
import { makeTranslator } from './translator.js';

function bind(wasm) {
  return {
    translate: makeTranslate(wasm),
    Translator: makeTranslator(wasm),
    rules: ruleTable(wasm),
    kernel: kernelOf(wasm),
    engineMemoryBytes: () => wasm.memory.buffer.byteLength,
  };
}

// The engine from the first of `candidates` ({ name, read }) that starts.
export function startEngine(candidates) {
  return bind(instantiate(candidates));
}

// The engine from the first of the modules at `urls` that starts.
export async function startFetchedEngine(urls) {
  return bind(await instantiateFetched(urls));
}
