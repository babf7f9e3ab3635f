// wendle/portable in Node: the portable module, read from the file beside
// this one.
import { startEngine } from './engine.js';
import { fileBeside } from './files.js';

export const { translate, Translator, rules, kernel, engineMemoryBytes } = startEngine([
  fileBeside('wendle.wasm', import.meta.url),
]);
