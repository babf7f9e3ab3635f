// Translator: the filter as a stream, on an engine translator of its own.
import { OutputGatherer } from './gather.js';
import { asBuffer, describe, isBuffer, requireInput } from './input.js';
import { EngineStream } from './stream.js';

const encoder = new TextEncoder();

// The Translator class for one engine.
export function makeTranslator(wasm) {
  // A translator left for the garbage collector gives its memory back. The
  // registry holds only the handle: anything that reached the translator
  // would keep it alive.
  const abandoned = new FinalizationRegistry((handle) => wasm.wendle_stream_close(handle));

  // The contract, as for the C++ translator: an output callback must not
  // call feed(), finish() or close() on a Translator that is inside one of
  // its calls (its own, or another's further up the stack); such a call
  // throws and changes nothing. A callback that throws leaves its
  // Translator holding no input, ready for a new one. Since a Translator
  // cannot be closed while a call on it runs, its handle is never given to
  // another Translator while the engine still works on it.
  class Translator {
    #stream;
    #emit;
    #decoder;
    #onOutput;
    #heldHalf = '';
    #asBuffer = false; // byte output as Buffers: the last byte chunk fed was one
    #running = null; // the name of the call running on this Translator

    constructor(onOutput, options = {}) {
      if (typeof onOutput !== 'function') {
        throw new TypeError(`wendle: new Translator() takes a function to call with the output, not ${describe(onOutput)}`);
      }
      const kind = options?.output ?? 'bytes';
      if (kind !== 'bytes' && kind !== 'string') {
        throw new TypeError(`wendle: a Translator's output is 'bytes' or 'string', not ${JSON.stringify(kind)}`);
      }
      this.#onOutput = onOutput;
      this.#decoder = kind === 'string' ? new TextDecoder('utf-8', { ignoreBOM: true }) : null;
      this.#stream = new EngineStream(wasm);
      this.#emit = (view) => this.#deliver(view.slice());
      abandoned.register(this, this.#stream.handle, this);
    }

    feed(chunk) {
      requireInput(chunk, 'Translator.feed()');
      this.#run('feed', () => {
        if (typeof chunk === 'string') {
          this.#feedGathered(encoder.encode(this.#wholeCharacters(chunk)));
        } else if (chunk.length > 0) {
          this.#asBuffer = isBuffer(chunk);
          this.#releaseHalf();
          this.#feedGathered(chunk);
        }
      });
    }

    finish() {
      this.#run('finish', () => {
        this.#releaseHalf();
        this.#stream.finish(this.#emit);
        if (this.#decoder) {
          const rest = this.#decoder.decode();
          if (rest) {
            this.#onOutput(rest);
          }
        }
      });
    }

    close() {
      this.#refuseWhileRunning('close');
      if (this.#stream) {
        abandoned.unregister(this);
        this.#stream.close();
        this.#stream = null;
      }
    }

    // Output bytes, the Translator's own, to the callback.
    #deliver(bytes) {
      if (this.#decoder) {
        this.#onOutput(this.#decoder.decode(bytes, { stream: true }));
      } else {
        this.#onOutput(this.#asBuffer ? asBuffer(bytes) : bytes);
      }
    }

    // A chunk's output reaches the callback gathered (gather.js), all of it
    // before feed() returns; the chunk's translated size limit sizes the
    // first buffer.
    #feedGathered(bytes) {
      const gatherer = new OutputGatherer((gathered) => this.#deliver(gathered),
        wasm.wendle_translated_size_limit(bytes.length) >>> 0);
      this.#stream.feed(bytes, (view) => gatherer.take(view));
      gatherer.passOn();
    }

    // A string chunk may end between the two halves of a surrogate pair;
    // the first half waits for the next string chunk, so that the
    // character is encoded whole whatever the cut.
    #wholeCharacters(chunk) {
      let text = this.#heldHalf + chunk;
      this.#heldHalf = '';
      const last = text.charCodeAt(text.length - 1);
      if (last >= 0xd800 && last <= 0xdbff) {
        this.#heldHalf = text.slice(-1);
        text = text.slice(0, -1);
      }
      return text;
    }

    // Bytes, or the end of the input, come between a held half and
    // whatever string follows: the half is a lone surrogate, which UTF-8
    // writes as U+FFFD, and it goes in before them, where it was fed.
    #releaseHalf() {
      if (this.#heldHalf) {
        const half = this.#heldHalf;
        this.#heldHalf = '';
        this.#stream.feed(encoder.encode(half), this.#emit);
      }
    }

    #refuseWhileRunning(name) {
      if (this.#running) {
        throw new Error(`wendle: ${name}() called from an output callback on a Translator that is inside its ${this.#running}()`);
      }
    }

    #run(name, work) {
      if (!this.#stream) {
        throw new Error(`wendle: ${name}() on a Translator that is closed`);
      }
      this.#refuseWhileRunning(name);
      this.#running = name;
      try {
        work();
      } catch (error) {
        this.#startAfresh();
        throw error;
      } finally {
        this.#running = null;
      }
    }

    // After a callback threw: no input held, in the engine or here.
    #startAfresh() {
      this.#stream.startAfresh();
      this.#heldHalf = '';
      if (this.#decoder) {
        this.#decoder = new TextDecoder('utf-8', { ignoreBOM: true });
      }
    }
  }

  return Translator;
}
