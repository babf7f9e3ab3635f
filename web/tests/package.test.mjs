// The npm package as installed from its tarball, on each of its engines:
// the filter's shared end-to-end cases, bytes and strings, UTF-8 text, the
// streaming translator however its input is cut, and wrong input.
//
// Environment: WENDLE_CASES, the shared cases (tests/filter_cases.json);
// WENDLE_NATIVE and WENDLE_CORPUS, the program and real text to hold the
// engine's output to.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { describe, test } from 'node:test';

import * as main from 'wendle';
import * as portable from 'wendle/portable';

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

// A text in the shared cases, as bytes: a string (its UTF-8), or parts,
// each a string, a string and how many times it repeats, or {hex} for
// bytes that are not UTF-8.
function caseBytes(value) {
  if (typeof value === 'string') {
    return encoder.encode(value);
  }
  const parts = value.map((part) => {
    if (typeof part === 'string') {
      return encoder.encode(part);
    }
    if (!Array.isArray(part)) {
      return Uint8Array.from(part.hex.match(/../g), (pair) => parseInt(pair, 16));
    }
    const once = caseBytes([part[0]]);
    const repeated = new Uint8Array(once.length * part[1]);
    for (let i = 0; i < part[1]; ++i) {
      repeated.set(once, i * once.length);
    }
    return repeated;
  });
  const bytes = new Uint8Array(parts.reduce((total, part) => total + part.length, 0));
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

const sharedCases = JSON.parse(readFileSync(process.env.WENDLE_CASES, 'utf8')).pieces_and_lines.map(
  (entry) => ({ input: caseBytes(entry.input), output: caseBytes(entry.output) }));

const native = process.env.WENDLE_NATIVE;
const corpus = process.env.WENDLE_CORPUS ? new Uint8Array(readFileSync(process.env.WENDLE_CORPUS)) : null;

function nativeOutput(input) {
  const run = spawnSync(native, { input, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0);
  return new Uint8Array(run.stdout);
}

// The same random bytes every run: a small linear congruential generator.
function randomBytes(length, seed) {
  const bytes = new Uint8Array(length);
  let state = seed >>> 0;
  for (let i = 0; i < length; ++i) {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

// Text rich in what the rules and the cuts care about: the rules' own
// patterns, long lines, and characters of two, three and four bytes.
function ruleRichText(length) {
  const words = ['The ', 'This ', 'Th', 'ing ', 'st ', ' the ', ' this ', ' th', 'th', 'ou', 'OU', ' my ', ' MY ',
    'lady', ' h', ' H', 'H', 'é', '—', '🏠', '\n', ' ', 'a', '\0', '\r'];
  const picks = randomBytes(length, 12345);
  let text = '';
  for (let i = 0; text.length < length; ++i) {
    text += picks[i] < 4 ? 'x'.repeat(300) : words[picks[i] % words.length];
  }
  return text;
}

function translateInChunks(wendle, input, sizes, options) {
  const out = [];
  const translator = new wendle.Translator((chunk) => out.push(chunk), options);
  let turn = 0;
  for (let at = 0; at < input.length; ++turn) {
    const size = sizes[turn % sizes.length];
    translator.feed(input.slice(at, at + size));
    at += size;
  }
  translator.finish();
  translator.close();
  return out;
}

function joinBytes(chunks) {
  return Buffer.concat(chunks);
}

test('the main entry runs the SIMD128 engine where Node has SIMD, the portable entry the portable one', () => {
  assert.equal(main.kernel, 'simd128');
  assert.equal(portable.kernel, 'portable');
});

test('require() gives the engine that import gives, once `ready` has settled', async () => {
  const require = createRequire(import.meta.url);
  for (const [name, imported] of [['wendle', main], ['wendle/portable', portable]]) {
    const required = require(name);
    await required.ready;
    assert.equal(required.rules, imported.rules, name);
    assert.equal(required.kernel, imported.kernel, name);
    assert.equal(required.translate('the house'), "ve 'ahse\n", name);
    const translator = new required.Translator(() => {});
    assert.ok(translator instanceof imported.Translator && translator instanceof required.Translator, name);
    translator.close();
    assert.equal(required.engineMemoryBytes(), imported.engineMemoryBytes(), name);
  }
});

test('from CommonJS by import(), and in a worker thread, the exports work as the import resolves', () => {
  const script = "import('wendle').then(({ translate, kernel }) => console.log(translate('the house').trimEnd(), kernel))";
  const cases = [
    ['commonjs', script],
    ['module', `import { Worker } from 'node:worker_threads';
new Worker(${JSON.stringify(script)}, { eval: true });`],
  ];
  for (const [type, code] of cases) {
    const run = spawnSync(process.execPath, [`--input-type=${type}`, '-e', code], { encoding: 'utf8' });
    assert.equal(run.stderr, '', type);
    assert.equal(run.stdout, "ve 'ahse simd128\n", type);
  }
});

for (const [name, wendle] of [['main entry', main], ['portable entry', portable]]) {
  describe(`wendle, ${name}`, () => {
    test('the shared cases, as bytes: the bytes the program writes', () => {
      for (const { input, output } of sharedCases) {
        const result = wendle.translate(input);
        assert.ok(result instanceof Uint8Array);
        assert.deepEqual(result, output, decoder.decode(input).slice(0, 40));
      }
    });

    test('the shared cases, as strings', () => {
      // A string holds only what UTF-8 can say: the cases of bytes that are not UTF-8 are for bytes alone.
      const strict = new TextDecoder('utf-8', { fatal: true });
      const utf8Cases = sharedCases.filter(({ input }) => {
        try {
          strict.decode(input);
          return true;
        } catch {
          return false;
        }
      });
      assert.ok(utf8Cases.length > 0);
      for (const { input, output } of utf8Cases) {
        assert.equal(wendle.translate(decoder.decode(input)), decoder.decode(output));
      }
    });

    test('a byte-order mark at the start of a string passes through, in one call or streamed', () => {
      const input = '\ufeffHello there\n\ufeffHello again';
      const output = "\ufeff'ello fere\n\ufeffHello again\n";
      assert.equal(wendle.translate(input), output);
      for (const sizes of [[1], [2, 3], [input.length]]) {
        assert.equal(translateInChunks(wendle, input, sizes, { output: 'string' }).join(''), output, `chunks of ${sizes}`);
      }
    });

    test('bytes come back as the kind they went in as: a Buffer for a Buffer', () => {
      const out = wendle.translate(Buffer.from('the house'));
      assert.ok(Buffer.isBuffer(out));
      assert.equal(out.toString(), "ve 'ahse\n");
      assert.ok(!Buffer.isBuffer(wendle.translate(encoder.encode('the house'))));

      // A Translator's byte output follows the last byte chunk fed.
      const feeds = [
        ['a Buffer', [Buffer.from('the house\n')], true],
        ['a Uint8Array', [encoder.encode('the house\n')], false],
        ['a Buffer, then a string', [Buffer.from('the '), 'house\n'], true],
        ['a Buffer, then a Uint8Array', [Buffer.from('the '), encoder.encode('house\n')], false],
        ['an unfinished line of a Buffer, to finish()', [Buffer.from('the house')], true],
      ];
      for (const [name, chunks, buffers] of feeds) {
        const got = [];
        const translator = new wendle.Translator((chunk) => got.push(chunk));
        for (const chunk of chunks) {
          translator.feed(chunk);
        }
        translator.finish();
        translator.close();
        assert.deepEqual(got.map((chunk) => Buffer.isBuffer(chunk)), [buffers], name);
        assert.equal(Buffer.concat(got).toString(), "ve 'ahse\n", name);
      }
    });

    test('bytes out start a buffer of their own, at most a seventh longer than they are', () => {
      // Outputs that fill their buffer, that the rules shorten, and that
      // are empty; each alone, and as a Translator's chunks.
      const inputs = ['x'.repeat(1000), 'the house\n'.repeat(100), 'Hello there, this is my house', 'the', ''];
      const outputs = [];
      for (const text of inputs) {
        const out = wendle.translate(encoder.encode(text));
        const chunks = translateInChunks(wendle, encoder.encode(text), [7]);
        for (const bytes of [out, ...chunks]) {
          assert.equal(bytes.byteOffset, 0, text.slice(0, 20));
          assert.ok(bytes.buffer.byteLength <= bytes.length + bytes.length / 7, `${bytes.buffer.byteLength} for ${bytes.length}`);
          assert.ok(!outputs.some((other) => other.buffer === bytes.buffer), text.slice(0, 20));
          outputs.push(bytes);
        }
        assert.deepEqual(out.slice(), out);
        assert.equal(out.slice().buffer.byteLength, out.length);
      }
    });

    test('UTF-8 text: the rules see through other characters, and never break them', () => {
      const cases = [
        ['The café thé', 'Ve café fé\n'],
        ['“Hello there,” she said — this is my house 🏠', "“Hello fere,” she said — vis is me 'ahse 🏠\n"],
        ['Ĥow the ŧhing', 'Ĥow ve ŧhing\n'],
        ['Hélène thinks the lady is in the house', "'élène finks ve lidy is in ve 'ahse\n"],
        ['東京 the 家', '東京 ve 家\n'],
      ];
      for (const [input, output] of cases) {
        assert.equal(wendle.translate(input), output);
        assert.deepEqual(wendle.translate(encoder.encode(input)), encoder.encode(output));
      }
    });

    test('the corpus and random bytes: the program\'s output', { skip: !(native && corpus) && 'no program or corpus' },
      () => {
        for (const input of [corpus, randomBytes(3 << 20, 7), encoder.encode(ruleRichText(1 << 20))]) {
          assert.deepEqual(wendle.translate(input), nativeOutput(input));
        }
      });

    test('a Translator gives the same bytes however the input is cut', () => {
      const input = encoder.encode(ruleRichText(300_000));
      const whole = wendle.translate(input);
      const cuts = [[1], [2], [3], [197], [198], [199], [4096], [65535], [65536], [65537], [200_000], [1, 500, 70_000, 3]];
      for (const sizes of cuts) {
        assert.deepEqual(new Uint8Array(joinBytes(translateInChunks(wendle, input, sizes))), whole, `chunks of ${sizes}`);
      }
    });

    test('a Translator fed strings cut anywhere, even inside a surrogate pair, gives the same text', () => {
      const input = ruleRichText(20_000);
      const whole = wendle.translate(input);
      for (const sizes of [[1], [2], [3], [199], [7, 1, 4000]]) {
        assert.equal(translateInChunks(wendle, input, sizes, { output: 'string' }).join(''), whole, `chunks of ${sizes}`);
      }
    });

    test('a Translator passes each line on as soon as it is complete, and starts again after finish()', () => {
      const out = [];
      const translator = new wendle.Translator((chunk) => out.push(chunk), { output: 'string' });
      translator.feed('They thought');
      assert.deepEqual(out, []);
      translator.feed(' nothing of it\nthe');
      assert.deepEqual(out, ['Fey fahght novin of it\n']);
      translator.finish();
      translator.feed('Hello');
      translator.finish();
      assert.deepEqual(out, ['Fey fahght novin of it\n', 've\n', "'ello\n"]);
      translator.close();
    });

    test('a Translator\'s memory does not grow with its input', () => {
      const translator = new wendle.Translator(() => {});
      const lines = encoder.encode('Hello there, this is my house and the lady is mine\n'.repeat(20_000));
      const endless = new Uint8Array(1 << 20).fill(0x61);
      translator.feed(lines);
      const before = wendle.engineMemoryBytes();
      for (let round = 0; round < 32; ++round) {
        translator.feed(lines);
        translator.feed(endless);
      }
      translator.finish();
      translator.close();
      assert.equal(wendle.engineMemoryBytes(), before);
    });

    test('wrong input is a TypeError that says what it was', () => {
      const wrong = [[42, /not a number/], [null, /not null/], [undefined, /not undefined/], [{}, /Object/],
        [['the'], /Array/], [new ArrayBuffer(4), /ArrayBuffer/], [new Uint16Array(2), /Uint16Array/],
        [new DataView(new ArrayBuffer(2)), /DataView/], [Object.create(null), /no prototype/]];
      const translator = new wendle.Translator(() => {});
      for (const [value, what] of wrong) {
        assert.throws(() => wendle.translate(value), (error) => error instanceof TypeError
          && /translate\(\) takes a string or a Uint8Array/.test(error.message) && what.test(error.message));
        assert.throws(() => translator.feed(value), (error) => error instanceof TypeError
          && /feed\(\) takes a string or a Uint8Array/.test(error.message) && what.test(error.message));
      }
      translator.close();
      assert.throws(() => new wendle.Translator('not a function'), TypeError);
      assert.throws(() => new wendle.Translator(() => {}, { output: 'utf8' }), TypeError);
    });

    test('a closed Translator refuses, and says so', () => {
      const closed = new wendle.Translator(() => {});
      closed.close();
      assert.throws(() => closed.feed('the\n'), /feed\(\) on a Translator that is closed/);
      assert.throws(() => closed.finish(), /finish\(\) on a Translator that is closed/);
      closed.close();
    });

    test('string and byte chunks mixed: what translate() gives on the same strings and bytes in the same order', () => {
      // The chunks, and the parts their bytes are made of: a half of a
      // surrogate pair is a character only with the other half in the next
      // string; bytes between them, or the end of the input, leave it
      // alone, and UTF-8 writes a lone half as U+FFFD. An empty chunk
      // changes nothing.
      const bytes = (text) => encoder.encode(text);
      const cases = [
        [['abc\uD83D', bytes('def\n')], ['abc\uFFFDdef\n']],
        [['a\uD83D', bytes('b'), '\uDE00'], ['a\uFFFDb\uFFFD']],
        [['a\uD83D', '\uDE00b'], ['a\uD83D\uDE00b']],
        [['a\uD83D', '', '\uDE00b'], ['a\uD83D\uDE00b']],
        [['a\uD83D', new Uint8Array(0), '\uDE00b'], ['a\uD83D\uDE00b']],
        [['the \uD83D'], ['the \uFFFD']],
        [['the', bytes(' house\nthe '), 'lady\uD83D', Uint8Array.of(0xf0, 0x9f), '\uDE00'],
          ['the house\nthe lady\uFFFD', Uint8Array.of(0xf0, 0x9f), '\uFFFD']],
      ];
      for (const [chunks, parts] of cases) {
        const whole = wendle.translate(joinBytes(parts.map((part) => (typeof part === 'string' ? bytes(part) : part))));
        for (const output of ['bytes', 'string']) {
          const out = [];
          const translator = new wendle.Translator((chunk) => out.push(chunk), { output });
          for (const chunk of chunks) {
            translator.feed(chunk);
          }
          translator.finish();
          translator.close();
          const [got, expected] = output === 'string' ? [out.join(''), decoder.decode(whole)] : [joinBytes(out), Buffer.from(whole)];
          assert.deepEqual(got, expected, `${JSON.stringify(chunks)} as ${output}`);
        }
      }
    });

    // A long input, so that each call gives the callback many turns and
    // the engine is mid-block at each of them: a feed's output is passed on
    // in buffers of a MiB, and this is some 3 MB.
    const longInput = 'SECRET of the user, the house\n'.repeat(100_000);

    // Whatever a misuse did, a Translator made afterwards and translate()
    // still give what they always give.
    function assertEngineUnharmed() {
      const out = [];
      const translator = new wendle.Translator((chunk) => out.push(chunk), { output: 'string' });
      translator.feed('The house\n');
      translator.finish();
      translator.close();
      assert.deepEqual(out, ["Ve 'ahse\n"]);
      assert.equal(wendle.translate(longInput), decoder.decode(nativeOutputOrTranslate(longInput)));
    }

    function nativeOutputOrTranslate(text) {
      return native ? nativeOutput(encoder.encode(text)) : wendle.translate(encoder.encode(text));
    }

    test('feed(), finish() and close() from an output callback on its own Translator throw and change nothing', () => {
      const misuses = [
        ['feed', (translator) => translator.feed('SECRET\n')],
        ['feed', (translator) => translator.feed(encoder.encode('SECRET\n'))],
        ['finish', (translator) => translator.finish()],
        ['close', (translator) => translator.close()],
      ];
      for (const [name, misuse] of misuses) {
        const bystanderOut = [];
        const bystander = new wendle.Translator((chunk) => bystanderOut.push(chunk));
        bystander.feed('the lady in the ');
        const out = [];
        const refusals = [];
        const translator = new wendle.Translator((chunk) => {
          out.push(chunk);
          try {
            misuse(translator);
          } catch (error) {
            refusals.push(error);
          }
        });
        translator.feed(longInput);
        translator.feed('the end');
        translator.finish();
        translator.close();
        assert.equal(decoder.decode(joinBytes(out)), decoder.decode(nativeOutputOrTranslate(`${longInput}the end`)), name);
        assert.ok(refusals.length > 1, name);
        for (const error of refusals) {
          assert.ok(error instanceof Error);
          assert.match(error.message, new RegExp(`^wendle: ${name}\\(\\) called from an output callback on a Translator that is inside its (feed|finish)\\(\\)$`));
        }
        bystander.feed('house\n');
        bystander.close();
        assert.equal(decoder.decode(joinBytes(bystanderOut)), "ve lidy in ve 'ahse\n", name);
      }
      assertEngineUnharmed();
    });

    test('a callback that closes its Translator and makes another cannot pass it the rest of its input', () => {
      let second = null;
      let refusal = null;
      const secondOut = [];
      const first = new wendle.Translator(() => {
        if (!second) {
          try {
            first.close();
          } catch (error) {
            refusal = error;
          }
          second = new wendle.Translator((chunk) => secondOut.push(chunk), { output: 'string' });
        }
      });
      // The end of the input waits in the engine for the rest of its line.
      first.feed(`${longInput}SECRET of the other user `);
      second.feed('The house\n');
      second.close();
      first.close();
      assert.deepEqual(secondOut, ["Ve 'ahse\n"]);
      assert.match(refusal?.message, /^wendle: close\(\) called from an output callback/);
      assertEngineUnharmed();
    });

    test('close() on a Translator inside its feed(), from another Translator\'s callback, is refused', () => {
      const refusals = [];
      const firstOut = [];
      let first = null;
      const second = new wendle.Translator(() => {
        try {
          first.close();
        } catch (error) {
          refusals.push(error);
        }
      });
      first = new wendle.Translator((chunk) => {
        firstOut.push(chunk);
        second.feed('the end\n');
      });
      first.feed(longInput);
      first.finish();
      first.close();
      second.close();
      assert.ok(refusals.length > 1);
      assert.match(refusals[0].message, /^wendle: close\(\) called from an output callback on a Translator that is inside its feed\(\)$/);
      assert.equal(decoder.decode(joinBytes(firstOut)), decoder.decode(nativeOutputOrTranslate(longInput)));
      assertEngineUnharmed();
    });

    test('a callback that throws: the error reaches the caller, and the Translator is left empty and usable', () => {
      // What is fed before the throw, what after it, and the output kind;
      // the output after the throw is that of the input after it alone.
      const cases = [
        ['the house\nthe lady', 'Hello there\n', 'bytes'],
        ['the house\nthe lady', 'Hello there\n', 'string'],
        [`${longInput}the lady`, 'Hello there', 'bytes'],
        ['the house\nthe lady\uD83D', '\uDE00 the end\n', 'string'],
        ['the house\nthe lady\uD83D', 'the end', 'bytes'],
      ];
      for (const [before, after, output] of cases) {
        const thrown = new Error('the callback gave up');
        let throwNext = true;
        const out = [];
        const translator = new wendle.Translator((chunk) => {
          if (throwNext) {
            throwNext = false;
            throw thrown;
          }
          out.push(chunk);
        }, { output });
        assert.throws(() => translator.feed(before), (error) => error === thrown);
        translator.feed(after);
        translator.finish();
        translator.close();
        const got = output === 'string' ? out.join('') : decoder.decode(joinBytes(out));
        assert.equal(got, wendle.translate(after), JSON.stringify([before.slice(-20), after, output]));
      }
      assertEngineUnharmed();
    });

    test('the rule table: the leading H first, then what each pattern becomes', () => {
      const { rules } = wendle;
      assert.equal(rules.length, 17);
      assert.deepEqual(rules[0], { where: 'start', pattern: 'H', replacement: "'" });
      const anywhere = Object.fromEntries(rules.slice(1).map((rule) => [rule.pattern, rule.replacement]));
      assert.equal(anywhere['The '], 'Ve ');
      assert.equal(anywhere['ing '], 'in ');
      assert.equal(anywhere[' th'], ' f');
      assert.equal(anywhere.ou, 'ah');
      assert.equal(anywhere.lady, 'lidy');
    });
  });
}
