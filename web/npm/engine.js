// wendle's engine, compiled to WebAssembly, bound to JavaScript: translate()
// for a whole text and Translator for a stream. The same file serves Node
// and browsers; only the way the module's bytes are read differs.

const encoder = new TextEncoder();

// What a value is, for an error message that says what was passed.
function describe(value) {
  if (value === null || value === undefined) {
    return String(value);
  }
  if (typeof value === 'object') {
    return `an object (${value.constructor?.name ?? 'with no prototype'})`;
  }
  return `a ${typeof value}`;
}

function requireInput(value, where) {
  if (typeof value !== 'string' && !(value instanceof Uint8Array)) {
    throw new TypeError(`wendle: ${where} takes a string or a Uint8Array, not ${describe(value)}`);
  }
}

async function readModule(url) {
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) {
    throw new Error(`wendle: cannot load ${url}: ${response.status} ${response.statusText}`);
  }
  return new Uint8Array(await response.arrayBuffer());
}

// The module needs only two things from its host: a note that its memory
// grew (every view is made afresh from the memory, so nothing to do) and a
// way to stop, which only a failure inside the engine takes.
const imports = {
  env: { emscripten_notify_memory_growth() {} },
  wasi_snapshot_preview1: {
    proc_exit(code) {
      throw new Error(`wendle: the WebAssembly engine stopped (status ${code})`);
    },
  },
};

// Loads the first of the modules at `urls` that this runtime can run: the
// SIMD128 one is listed first, the portable one after it.
async function instantiate(urls) {
  for (const url of urls) {
    const bytes = await readModule(url);
    if (WebAssembly.validate(bytes)) {
      const { instance } = await WebAssembly.instantiate(bytes, imports);
      return instance.exports;
    }
  }
  throw new Error('wendle: this runtime can run none of the WebAssembly modules');
}

function zeroTerminated(memory, address) {
  const bytes = new Uint8Array(memory.buffer, address >>> 0);
  return new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0)));
}

function parseRules(table) {
  return Object.freeze(table.trimEnd().split('\n').map((line) => {
    const [where, pattern, replacement] = line.split('\t');
    return Object.freeze({ where: where === 'start' ? 'start' : 'anywhere', pattern, replacement });
  }));
}

const kernelNames = { scalar: 'portable', sse2: 'simd128' };

export async function loadEngine(urls) {
  const wasm = await instantiate(urls);
  wasm._initialize();
  const { memory } = wasm;

  // One translator inside the module. `emit` receives each call's output as
  // a view of the module's memory, valid until the next call.
  class Stream {
    constructor(emit) {
      this.handle = wasm.wendle_stream_open();
      this.emit = emit;
    }

    feed(bytes) {
      for (let at = 0; at < bytes.length;) {
        const space = wasm.wendle_stream_space(this.handle) >>> 0;
        const count = Math.min(wasm.wendle_stream_space_size(this.handle) >>> 0, bytes.length - at);
        new Uint8Array(memory.buffer, space, count).set(bytes.subarray(at, at + count));
        at += count;
        wasm.wendle_stream_commit(this.handle, count);
        this.pass();
      }
    }

    finish() {
      wasm.wendle_stream_finish(this.handle);
      this.pass();
    }

    pass() {
      const size = wasm.wendle_stream_output_size(this.handle) >>> 0;
      if (size > 0) {
        this.emit(new Uint8Array(memory.buffer, wasm.wendle_stream_output(this.handle) >>> 0, size));
      }
    }

    startAfresh() {
      wasm.wendle_stream_start_afresh(this.handle);
    }

    close() {
      wasm.wendle_stream_close(this.handle);
    }
  }

  // translate() keeps one translator for all its calls: each finish()
  // leaves it ready for the next text.
  let output = new Uint8Array(0);
  let used = 0;
  const whole = new Stream((view) => {
    if (used + view.length > output.length) {
      const grown = new Uint8Array(Math.max(2 * output.length, used + view.length));
      grown.set(output.subarray(0, used));
      output = grown;
    }
    output.set(view, used);
    used += view.length;
  });

  function translateBytes(bytes) {
    output = new Uint8Array(bytes.length + (bytes.length >>> 6) + 64);
    used = 0;
    whole.feed(bytes);
    whole.finish();
    // The rules only shorten, so the output nearly always fills most of
    // its buffer; a copy to the exact size would cost more than the slack.
    const result = used >= output.length - (output.length >>> 3) ? output.subarray(0, used) : output.slice(0, used);
    output = new Uint8Array(0);
    return result;
  }

  function translate(text) {
    requireInput(text, 'translate()');
    if (typeof text === 'string') {
      return new TextDecoder().decode(translateBytes(encoder.encode(text)));
    }
    return translateBytes(text);
  }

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
    #decoder;
    #onOutput;
    #heldHalf = '';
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
      this.#decoder = kind === 'string' ? new TextDecoder() : null;
      this.#stream = new Stream((view) => {
        const bytes = view.slice();
        this.#onOutput(this.#decoder ? this.#decoder.decode(bytes, { stream: true }) : bytes);
      });
      abandoned.register(this, this.#stream.handle, this);
    }

    feed(chunk) {
      requireInput(chunk, 'Translator.feed()');
      this.#run('feed', () => {
        if (typeof chunk === 'string') {
          this.#stream.feed(encoder.encode(this.#wholeCharacters(chunk)));
        } else if (chunk.length > 0) {
          this.#releaseHalf();
          this.#stream.feed(chunk);
        }
      });
    }

    finish() {
      this.#run('finish', () => {
        this.#releaseHalf();
        this.#stream.finish();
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
        this.#stream.feed(encoder.encode(half));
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
        this.#decoder = new TextDecoder();
      }
    }
  }

  return {
    translate,
    Translator,
    rules: parseRules(zeroTerminated(memory, wasm.wendle_rule_table())),
    kernel: kernelNames[zeroTerminated(memory, wasm.wendle_kernel())],
    engineMemoryBytes: () => memory.buffer.byteLength,
  };
}
