// The streaming Translator against translate() and the program, on random
// sequences of calls: strings and bytes of every size cut anywhere (inside
// UTF-8 characters and surrogate pairs), empty chunks, finish() and
// close(), with output callbacks that misuse the API in each way the
// contract names. Whatever the sequence, each input ended by finish()
// gives exactly what translate() gives on it, which is what the program
// writes for it; a misuse that is refused changes nothing; an input cut
// short by a throwing callback gave a prefix of that, and the Translator
// starts again empty.
//
// Environment: WENDLE_PROPERTY_SEED (a number; fixed unless given) and
// WENDLE_PROPERTY_SEQUENCES (how many sequences per engine) for longer
// runs; WENDLE_NATIVE, the program. A failure names its seed and sequence.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { describe, test } from 'node:test';

import * as main from 'wendle';
import * as portable from 'wendle/portable';

const seed = Number(process.env.WENDLE_PROPERTY_SEED ?? 20);
const sequences = Number(process.env.WENDLE_PROPERTY_SEQUENCES ?? 40);
const native = process.env.WENDLE_NATIVE;
const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8', { ignoreBOM: true });

// mulberry32: a small generator whose whole state is one number, so that a
// seed gives the same sequences on every machine.
function randomSource(start) {
  let state = start >>> 0;
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let mixed = Math.imul(state ^ (state >>> 15), state | 1);
    mixed ^= mixed + Math.imul(mixed ^ (mixed >>> 7), mixed | 61);
    return ((mixed ^ (mixed >>> 14)) >>> 0) / 4294967296;
  };
  const below = (count) => Math.floor(next() * count);
  return { next, below, pick: (items) => items[below(items.length)] };
}

// What the rules and the cuts care about: the rules' patterns, long lines,
// characters of two to four bytes (a surrogate pair in a string), lone
// halves of pairs, zero bytes and carriage returns.
const words = ['The ', 'This ', 'Th', 'ing ', 'st ', ' the ', ' this ', ' th', 'th', 'ou', 'OU', ' my ', ' MY ',
  'lady', ' h', ' H', 'H', 'é', '—', '🏠', '😀', '\uD83D', '\uDE00', '\n', '\n', ' ', 'a', '\0', '\r'];

function randomText(random, length) {
  let text = '';
  while (text.length < length) {
    text += random.below(60) === 0 ? 'x'.repeat(150 + random.below(200)) : random.pick(words);
  }
  return text;
}

// How long a chunk is: often empty or short, sometimes past the engine's
// block of 64 KiB.
function randomLength(random) {
  return random.pick([0, 1 + random.below(8), 1 + random.below(300), 500 + random.below(5000),
    70_000 + random.below(130_000)]);
}

// Bytes of text, at times with bytes that are not UTF-8 among them.
function randomBytes(random, length) {
  const bytes = encoder.encode(randomText(random, length));
  if (random.below(3) === 0) {
    for (let i = 0; i < 1 + bytes.length / 50; ++i) {
      bytes[random.below(bytes.length)] = 0x80 + random.below(0x80);
    }
  }
  return bytes;
}

// Where a string may be cut between the halves of a surrogate pair.
function pairMiddles(text) {
  const middles = [];
  for (let i = 1; i < text.length; ++i) {
    const code = text.charCodeAt(i - 1);
    if (code >= 0xd800 && code <= 0xdbff) {
      middles.push(i);
    }
  }
  return middles;
}

// Cut into pieces at random places: inside a character of bytes, and in a
// string often between the halves of a pair. Bytes are at times a view
// into a larger buffer.
function cutAnywhere(random, whole) {
  const pieces = [];
  const count = 1 + random.below(4);
  const middles = typeof whole === 'string' ? pairMiddles(whole) : [];
  let at = 0;
  for (let i = 1; i < count && at < whole.length; ++i) {
    const later = middles.filter((middle) => middle > at);
    const end = later.length > 0 && random.below(2) === 0 ? random.pick(later) : at + random.below(whole.length - at + 1);
    pieces.push(whole.slice(at, end));
    at = end;
  }
  pieces.push(whole.slice(at));
  return pieces.map((piece) => {
    if (typeof piece === 'string' || random.below(3) !== 0) {
      return piece;
    }
    const larger = new Uint8Array(piece.length + 16);
    larger.set(piece, 7);
    return larger.subarray(7, 7 + piece.length);
  });
}

// The bytes a sequence of chunks stands for: each run of strings fed one
// after the other is one text, in UTF-8 (a lone half of a pair is U+FFFD);
// bytes are themselves; an empty byte chunk separates nothing.
function inputBytes(chunks) {
  const parts = [];
  let strings = '';
  for (const chunk of chunks) {
    if (typeof chunk === 'string') {
      strings += chunk;
    } else if (chunk.length > 0) {
      parts.push(encoder.encode(strings), chunk);
      strings = '';
    }
  }
  parts.push(encoder.encode(strings));
  return Buffer.concat(parts);
}

function nativeOutput(input) {
  const run = spawnSync(native, { input, maxBuffer: 1 << 30 });
  assert.equal(run.status, 0);
  return run.stdout;
}

const refusal = (name) => new RegExp(`^wendle: ${name}\\(\\) called from an output callback on a Translator that is inside its (feed|finish)\\(\\)$`);

// The misuses a callback makes, each by name.
const misuses = {
  feed: (translator) => translator.feed('SECRET\n'),
  feedBytes: (translator) => translator.feed(encoder.encode('SECRET\n')),
  finish: (translator) => translator.finish(),
  close: (translator) => translator.close(),
};
const misuseCall = { feed: 'feed', feedBytes: 'feed', finish: 'finish', close: 'close' };

// One random sequence of calls on one engine, each checked as it goes.
function runSequence(wendle, random, log) {
  const cornerText = 'the house\n';
  const cornerOutput = wendle.translate(cornerText);
  const finished = [];      // the bytes of each input that finish() ended
  const finishedOutput = [];  // what the Translator gave for them
  let partnerFeeds = 0;
  const partnerOut = [];
  let current;
  let partner;

  // What each output callback does besides keeping the output: set before
  // each call, and read by the callback.
  let behaviour = { kind: 'none' };
  let calls = 0;
  let triggered = false;
  const problems = [];

  const expectRefusal = (name, action) => {
    try {
      action();
      problems.push(`${name}() from a callback was not refused`);
    } catch (error) {
      if (!(error instanceof Error) || !refusal(misuseCall[name]).test(error.message)) {
        problems.push(`${name}() from a callback threw ${error}`);
      }
    }
  };

  function onOutput(chunk) {
    current.delivered.push(chunk);
    calls += 1;
    const self = current.translator;
    switch (behaviour.kind) {
      case 'refuse':
        expectRefusal(behaviour.call, () => misuses[behaviour.call](self));
        break;
      case 'propagate':
        if (calls === behaviour.at) {
          triggered = true;
          misuses[behaviour.call](self);
        }
        break;
      case 'throw':
        if (calls === behaviour.at) {
          triggered = true;
          throw behaviour.error;
        }
        break;
      case 'cross':
        partnerFeeds += 1;
        partner.feed(cornerText);
        break;
      case 'harmless': {
        assert.equal(wendle.translate(cornerText), cornerOutput);
        const out = [];
        const other = new wendle.Translator((text) => out.push(text), { output: 'string' });
        other.feed(cornerText);
        other.close();
        assert.deepEqual(out, [cornerOutput]);
        break;
      }
      default:
        break;
    }
  }

  function open() {
    const output = random.below(3) === 0 ? 'string' : 'bytes';
    current = { output, translator: new wendle.Translator(onOutput, { output }), chunks: [], delivered: [] };
    log.push(`open(${output})`);
  }

  const deliveredText = () => (current.output === 'string' ? current.delivered.join('') : decoder.decode(Buffer.concat(current.delivered)));

  // An input ended by finish(): exactly translate()'s output.
  function checkFinished() {
    const bytes = inputBytes(current.chunks);
    const whole = wendle.translate(bytes);
    if (current.output === 'string') {
      assert.equal(current.delivered.join(''), decoder.decode(whole));
    } else {
      assert.deepEqual(Buffer.concat(current.delivered), Buffer.from(whole));
    }
    finished.push(bytes);
    finishedOutput.push(Buffer.from(whole));
  }

  // An input cut short, by close() or by a throwing callback: what came
  // out is the start of what its whole would give.
  function checkCutShort() {
    const whole = decoder.decode(wendle.translate(inputBytes(current.chunks)));
    assert.ok(whole.startsWith(deliveredText()), 'the output of an input cut short is not the start of its whole');
  }

  function startInput() {
    current.chunks = [];
    current.delivered = [];
  }

  // Runs a call on the Translator, under a behaviour chosen for it.
  function call(description, chunk, action) {
    behaviour = randomBehaviour();
    calls = 0;
    triggered = false;
    log.push(`${description} [${behaviour.kind}${behaviour.call ? ` ${behaviour.call}` : ''}${behaviour.at ? ` at ${behaviour.at}` : ''}]`);
    let thrown = null;
    try {
      action();
    } catch (error) {
      thrown = error;
    }
    if (chunk !== null) {
      current.chunks.push(chunk);
    }
    assert.deepEqual(problems, []);
    if (triggered) {
      if (behaviour.kind === 'throw') {
        assert.equal(thrown, behaviour.error, 'the callback\'s error did not reach the caller');
      } else {
        assert.ok(thrown instanceof Error && refusal(misuseCall[behaviour.call]).test(thrown.message), `threw ${thrown}`);
      }
      checkCutShort();
      startInput();
      return false;
    }
    if (thrown) {
      throw thrown;
    }
    return true;
  }

  function randomBehaviour() {
    switch (random.below(8)) {
      case 0:
        return { kind: 'refuse', call: random.pick(Object.keys(misuses)) };
      case 1:
        return { kind: 'propagate', call: random.pick(Object.keys(misuses)), at: 1 + random.below(3) };
      case 2:
        return { kind: 'throw', at: 1 + random.below(3), error: new Error('the callback gave up') };
      case 3:
        return { kind: 'cross' };
      case 4:
        return { kind: 'harmless' };
      default:
        return { kind: 'none' };
    }
  }

  // A second Translator whose callback misuses the first, which is inside
  // its own call whenever this one is fed.
  const partnerMisuse = random.pick(Object.keys(misuses));
  partner = new wendle.Translator((chunk) => {
    partnerOut.push(chunk);
    expectRefusal(partnerMisuse, () => misuses[partnerMisuse](current.translator));
  }, { output: 'string' });
  log.push(`partner misuses with ${partnerMisuse}`);

  open();
  const steps = 5 + random.below(25);
  for (let step = 0; step < steps; ++step) {
    const what = random.below(20);
    if (what < 8) {
      // Often ending in the first half of a pair, which waits for what
      // comes next: a string, bytes, or the end.
      const text = randomText(random, randomLength(random)) + (random.below(3) === 0 ? '\uD83D' : '');
      for (const piece of cutAnywhere(random, text)) {
        call(`feed(string of ${piece.length})`, piece, () => current.translator.feed(piece));
      }
    } else if (what < 15) {
      const bytes = randomBytes(random, randomLength(random));
      for (const piece of cutAnywhere(random, bytes)) {
        call(`feed(${piece.length} bytes)`, piece, () => current.translator.feed(piece));
      }
    } else if (what < 16) {
      const empty = random.pick(['', new Uint8Array(0)]);
      call(`feed(empty ${typeof empty})`, empty, () => current.translator.feed(empty));
    } else if (what < 19) {
      if (call('finish()', null, () => current.translator.finish())) {
        checkFinished();
        startInput();
      }
    } else {
      log.push('close()');
      current.translator.close();
      checkCutShort();
      assert.throws(() => current.translator.feed('the'), /closed/);
      current.translator.close();
      open();
    }
  }
  if (call('finish()', null, () => current.translator.finish())) {
    checkFinished();
  }
  current.translator.close();
  partner.close();

  assert.equal(partnerOut.join(''), cornerOutput.repeat(partnerFeeds));
  // The program, on each input: what translate() gave is what it writes.
  if (native) {
    finished.forEach((bytes, index) => {
      assert.deepEqual(nativeOutput(bytes), finishedOutput[index], 'translate() and the program differ');
    });
  }
}

for (const [name, wendle] of [['main entry', main], ['portable entry', portable]]) {
  describe(`wendle's Translator on random calls, ${name}`, () => {
    test(`${sequences} sequences from seed ${seed}`, () => {
      for (let sequence = 0; sequence < sequences; ++sequence) {
        const log = [];
        try {
          runSequence(wendle, randomSource(seed * 1_000_003 + sequence), log);
        } catch (error) {
          const where = `WENDLE_PROPERTY_SEED=${seed}, sequence ${sequence}`;
          console.error(`failed at ${where}; the calls:\n  ${log.join('\n  ')}`);
          throw new Error(`${where}: ${error.message}`, { cause: error });
        }
      }
    });
  });
}
