// A module in a file beside the package's entry, as a candidate for
// startEngine(): Node reads it at once, so the entry needs no top-level
// await.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export function fileBeside(name, entryUrl) {
  const url = new URL(name, entryUrl);
  return { name: fileURLToPath(url), read: () => readFileSync(url) };
}
