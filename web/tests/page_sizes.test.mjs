// The sizes the page shows for a file and its download, in Node: the same
// module the page imports.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { sizeText } from '../page/sizes.js';

const kib = 1024;
const mib = kib * kib;
const gib = kib * mib;

test('sizes read in bytes, KiB, MiB and GiB, rounded to a tenth, never as 1024 of a unit', () => {
  const cases = [
    [0, '0 B'],
    [19, '19 B'],
    [1023, '1023 B'],
    [kib, '1.0 KiB'],
    [1536, '1.5 KiB'],
    [1075, '1.0 KiB'],
    [1076, '1.1 KiB'],
    [1048524, '1023.9 KiB'],
    [1048525, '1.0 MiB'],
    [mib - 1, '1.0 MiB'],
    [20e6, '19.1 MiB'],
    [20 * mib, '20.0 MiB'],
    [gib - 1, '1.0 GiB'],
    [3 * gib + 512 * mib, '3.5 GiB'],
    [5 * kib * gib, '5120.0 GiB'],
  ];
  for (const [bytes, text] of cases) {
    assert.equal(sizeText(bytes), text, `${bytes} bytes`);
  }
});
