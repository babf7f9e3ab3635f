// wendle on its portable engine, which every WebAssembly runtime can run,
// carried inside this entry: the same exports as the main entry.
import { embedded } from './embedded.js';
import { startEngine } from './engine.js';
import portable from './embedded-wendle.js';

export const { translate, Translator, rules, kernel, engineMemoryBytes } = startEngine([
  embedded('wendle.wasm', portable),
]);
