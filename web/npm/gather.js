// A Translator's output, gathered from the engine's calls: the engine
// gives each call's output as a view of its memory, 64 KiB of input's
// worth at most, and a buffer of this size holds many of them, passed on
// whole. One allocation and one callback for many calls costs less than
// one for each; and a buffer at most this large keeps a feed of a large
// chunk in bounded memory.
export const gatheredBytes = 1 << 20;

// The output is handed over in its buffer when that wastes at most this
// fraction (one part in eight) of it; else it is copied to its size.
const slackKept = 8;

export class OutputGatherer {
  #pass;
  #expected;
  #buffer = null;
  #used = 0;

  // `pass` is called with each buffer's bytes, which are its own;
  // `expected` is how many bytes the output should come to, for the size
  // of the buffers. Output past it only takes another buffer.
  constructor(pass, expected) {
    this.#pass = pass;
    this.#expected = expected;
  }

  // Copies `view` out of the engine's memory.
  take(view) {
    if (this.#buffer && this.#used + view.length > this.#buffer.length) {
      this.passOn();
    }
    if (!this.#buffer) {
      this.#buffer = new Uint8Array(Math.max(view.length, Math.min(this.#expected, gatheredBytes)));
    }
    this.#buffer.set(view, this.#used);
    this.#used += view.length;
    this.#expected = Math.max(0, this.#expected - view.length);
  }

  // Passes on what is gathered, if anything.
  passOn() {
    const buffer = this.#buffer;
    const used = this.#used;
    this.#buffer = null;
    this.#used = 0;
    if (used > 0) {
      this.#pass(buffer.length - used <= buffer.length / slackKept ? buffer.subarray(0, used) : buffer.slice(0, used));
    }
  }
}
