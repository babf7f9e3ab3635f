// wendle: respells English text in a broad street accent. The exports are
// ready when the import resolves: this module waits for its WebAssembly
// engine, the SIMD128 build where the runtime has SIMD, else the portable.
import { loadEngine } from './engine.js';

const engine = await loadEngine([
  new URL('./wendle-simd128.wasm', import.meta.url),
  new URL('./wendle.wasm', import.meta.url),
]);

export const { translate, Translator, rules, kernel, engineMemoryBytes } = engine;
