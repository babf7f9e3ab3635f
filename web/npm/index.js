// wendle: respells English text in a broad street accent. This entry, for
// browsers and bundlers, carries its WebAssembly engine inside it: the
// SIMD128 build where the runtime has SIMD, else the portable one. The
// exports are ready when the import resolves.
import { embedded } from './embedded.js';
import { startEngine } from './engine.js';
import portable from './embedded-wendle.js';
import simd128 from './embedded-wendle-simd128.js';

export const { translate, Translator, rules, kernel, engineMemoryBytes } = startEngine([
  embedded('wendle-simd128.wasm', simd128),
  embedded('wendle.wasm', portable),
]);
