// wendle's engine, compiled to WebAssembly, bound to JavaScript: translate()
// for a whole text and Translator for a stream. The same files serve Node
// and browsers; only the way the module's bytes are read differs. Each job
// has a file of its own: loading (load.js), the one-shot translate
// (translate.js), the streaming Translator (translator.js, which buffers
// its output with gather.js), both on the engine's translators (stream.js).
import { instantiate, kernelOf, ruleTable } from './load.js';
import { makeTranslate } from './translate.js';
import { makeTranslator } from './translator.js';

export async function loadEngine(urls) {
  const wasm = await instantiate(urls);
  return {
    translate: makeTranslate(wasm),
    Translator: makeTranslator(wasm),
    rules: ruleTable(wasm),
    kernel: kernelOf(wasm),
    engineMemoryBytes: () => wasm.memory.buffer.byteLength,
  };
}
