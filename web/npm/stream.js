// One translator inside the engine, held by its handle. Input is written
// straight into the translator's space; each call's output is passed to
// `emit` as a view of the engine's memory, valid only until `emit`
// returns. The engine never calls back, so whatever `emit` does, the
// engine is between calls when it runs.
export class EngineStream {
  #wasm;
  #handle;

  // An engine with no memory left for another translator says so, and
  // nothing else changes: the translators open keep working.
  constructor(wasm) {
    const handle = wasm.wendle_stream_open();
    if (handle < 0) {
      const mebibytes = Math.round(wasm.memory.buffer.byteLength / (1 << 20));
      throw new RangeError(`wendle: the WebAssembly engine is out of memory (${mebibytes} MiB): `
        + 'close() the Translators no longer needed');
    }
    this.#wasm = wasm;
    this.#handle = handle;
  }

  get handle() {
    return this.#handle;
  }

  feed(bytes, emit) {
    const wasm = this.#wasm;
    for (let at = 0; at < bytes.length;) {
      const space = wasm.wendle_stream_space(this.#handle) >>> 0;
      const count = Math.min(wasm.wendle_stream_space_size(this.#handle) >>> 0, bytes.length - at);
      new Uint8Array(wasm.memory.buffer, space, count).set(bytes.subarray(at, at + count));
      at += count;
      wasm.wendle_stream_commit(this.#handle, count);
      this.#pass(emit);
    }
  }

  finish(emit) {
    this.#wasm.wendle_stream_finish(this.#handle);
    this.#pass(emit);
  }

  // Drops any input held: the translator is as it was opened.
  startAfresh() {
    this.#wasm.wendle_stream_start_afresh(this.#handle);
  }

  close() {
    this.#wasm.wendle_stream_close(this.#handle);
  }

  #pass(emit) {
    const wasm = this.#wasm;
    const size = wasm.wendle_stream_output_size(this.#handle) >>> 0;
    if (size > 0) {
      emit(new Uint8Array(wasm.memory.buffer, wasm.wendle_stream_output(this.#handle) >>> 0, size));
    }
  }
}
