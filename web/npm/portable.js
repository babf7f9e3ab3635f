// wendle on its portable engine, which every WebAssembly runtime can run:
// the same exports as the package's main entry.
import { loadEngine } from './engine.js';

const engine = await loadEngine([new URL('./wendle.wasm', import.meta.url)]);

export const { translate, Translator, rules, kernel, engineMemoryBytes } = engine;
