// wendle in Node: the main entry's exports, on the WebAssembly modules
// read from the files beside this one, the SIMD128 build first.
import { startEngine } from './engine.js';
import { fileBeside } from './files.js';

export const { translate, Translator, rules, kernel, engineMemoryBytes } = startEngine([
  fileBeside('wendle-simd128.wasm', import.meta.url),
  fileBeside('wendle.wasm', import.meta.url),
]);
