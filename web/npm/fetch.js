// wendle with its WebAssembly modules as files of their own, fetched from
// beside this module, the SIMD128 one first: for a page served as it is,
// and for bundlers that emit the files a `new URL(..., import.meta.url)`
// names (Vite and webpack do). The exports are ready when the import
// resolves: this module awaits its engine at its top level.
import { startFetchedEngine } from './engine.js';

export const { translate, Translator, rules, kernel, engineMemoryBytes } = await startFetchedEngine([
  new URL('./wendle-simd128.wasm', import.meta.url),
  new URL('./wendle.wasm', import.meta.url),
]);
