// Writes a JavaScript module whose default export is a WebAssembly file's
// bytes in base64, for the package's entries that carry their engine
// inside them. The build runs it on each module it links.
// Usage: node web/embed_wasm.mjs MODULE.wasm OUTPUT.js
import { readFileSync, writeFileSync } from 'node:fs';
import { basename } from 'node:path';

const [module, output] = process.argv.slice(2);
const base64 = readFileSync(module).toString('base64');
writeFileSync(output, `// ${basename(module)} in base64, written by the build from the module.\nexport default '${base64}';\n`);
