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
import { describe, test } from 'node:test';

import * as main from 'wendle';
import * as portable from 'wendle/portable';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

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
const corpus = process.env.WENDLE_CORPUS ? readFileSync(process.env.WENDLE_CORPUS) : null;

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

    test('a Buffer is bytes', () => {
      assert.deepEqual(wendle.translate(Buffer.from('the house')), encoder.encode("ve 'ahse\n"));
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

    test('a closed Translator, or one fed from its own callback, refuses', () => {
      const closed = new wendle.Translator(() => {});
      closed.close();
      assert.throws(() => closed.feed('the\n'), /closed/);
      const translator = new wendle.Translator(() => translator.feed('more\n'));
      assert.throws(() => translator.feed('the\n'), /own output callback/);
      translator.close();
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
