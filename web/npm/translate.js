// translate(): a whole text in, its whole output out, on one engine
// translator of its own, opened with the module: translate() works
// whatever the Translators have taken of the engine's memory. No call can
// see another's state: each call's output buffer is its own, nothing that
// runs during a call can call translate() again, and a call that fails
// leaves the translator holding no input.
import { asBuffer, isBuffer, requireInput } from './input.js';
import { EngineStream } from './stream.js';

const encoder = new TextEncoder();

// The output is handed over in its buffer when that wastes at most this
// fraction (one part in eight) of it; else it is copied to its size.
const slackKept = 8;

export function makeTranslate(wasm) {
  const stream = new EngineStream(wasm);

  function translateBytes(bytes) {
    // Sized once, by the engine's own bound on what an input of this
    // length can become.
    const output = new Uint8Array(wasm.wendle_translated_size_limit(bytes.length) >>> 0);
    let used = 0;
    const keep = (view) => {
      output.set(view, used);
      used += view.length;
    };
    try {
      stream.feed(bytes, keep);
      stream.finish(keep);
    } catch (error) {
      stream.startAfresh();
      throw error;
    }
    // The rules only shorten, so the output nearly always fills most of
    // its buffer; a copy to the exact size would cost more than the slack.
    return output.length - used <= output.length / slackKept ? output.subarray(0, used) : output.slice(0, used);
  }

  return function translate(text) {
    requireInput(text, 'translate()');
    if (typeof text === 'string') {
      return new TextDecoder('utf-8', { ignoreBOM: true }).decode(translateBytes(encoder.encode(text)));
    }
    return isBuffer(text) ? asBuffer(translateBytes(text)) : translateBytes(text);
  };
}
