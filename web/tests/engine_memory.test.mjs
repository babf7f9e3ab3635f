// The engine out of memory, on each of its modules: Translators made until
// the engine's memory is full. The one that does not fit is a RangeError
// that says so, and nothing else changes: the Translators made before keep
// working and close, and translate() works throughout. Each module's
// memory stays full for the rest of the process, so this file runs alone.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import * as main from 'wendle';
import * as portable from 'wendle/portable';

const outOfMemory = (error) => error instanceof RangeError && /out of memory/.test(error.message);

for (const [name, wendle] of [['main entry', main], ['portable entry', portable]]) {
  test(`${name}: a Translator with no memory left for it is a RangeError, and changes nothing else`, () => {
    const outputs = [];
    const made = [];
    let refusal = null;
    while (refusal === null) {
      const output = [];
      try {
        made.push(new wendle.Translator((chunk) => output.push(chunk), { output: 'string' }));
        outputs.push(output);
      } catch (error) {
        refusal = error;
      }
    }
    assert.ok(outOfMemory(refusal), String(refusal));
    assert.ok(made.length > 1000, `only ${made.length} Translators`);
    assert.throws(() => new wendle.Translator(() => {}), outOfMemory);
    assert.equal(wendle.translate('Hello there, this is my house'), "'ello fere, vis is me 'ahse\n");

    // The first and a later one, fed a little and a lot, and the last.
    const long = 'Hello there '.repeat(50_000);
    for (const at of [0, 5, made.length - 1]) {
      made[at].feed('Hello there\nthe ');
      made[at].feed(long);
      made[at].finish();
      assert.equal(outputs[at].join(''), wendle.translate(`Hello there\nthe ${long}`), `Translator ${at}`);
    }
    for (const translator of made) {
      translator.close();
    }
    assert.equal(wendle.translate('the mouth'), 've mahv\n');
    const again = [];
    const translator = new wendle.Translator((chunk) => again.push(chunk), { output: 'string' });
    translator.feed('the lady\n');
    translator.close();
    assert.deepEqual(again, ['ve lidy\n']);
  });
}
