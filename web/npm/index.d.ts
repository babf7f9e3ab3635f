// What wendle exports, the same from each of its entries: `import` has it
// all when the import resolves; `require('wendle')` adds `ready`, once
// settled (index.d.cts).

/**
 * Respells a text as the wendle program does: each line is rewritten by a
 * fixed, ordered table of rules, a line longer than 198 bytes is cut into
 * pieces of its own, and every line of the output ends with a line feed.
 *
 * Bytes in give bytes out, exactly what `wendle < file` writes to standard
 * output, as a Buffer for a Buffer. A string is taken as UTF-8 and the
 * output is decoded from UTF-8.
 *
 * Bytes out start an ArrayBuffer that nothing else holds, which may be up
 * to a seventh longer than they are: take `result.byteLength`, not
 * `result.buffer.byteLength`, and `result.slice()` where a buffer of just
 * these bytes is wanted.
 *
 * @throws TypeError when the input is neither a string nor a Uint8Array.
 */
export function translate(text: string): string;
export function translate(bytes: NodeBuffer): NodeBuffer;
export function translate(bytes: Uint8Array): Uint8Array;
export function translate(input: string | Uint8Array): string | Uint8Array;

/**
 * Node's `Buffer` where the project has Node's types, else a type nothing
 * has: a Buffer in gives a Buffer out, and a browser project needs no
 * Node types for the declarations to compile.
 */
type NodeBuffer = typeof globalThis extends { Buffer: { alloc(size: number): infer B } } ? B : never;

export interface BytesOutput {
  /**
   * Each chunk of output is a Uint8Array of its own (the default): a
   * Buffer when the last byte chunk fed was a Buffer. Like `translate`'s
   * bytes, it starts a buffer that may be up to a seventh longer.
   */
  output?: 'bytes';
}

export interface StringOutput {
  /** Each chunk of output is decoded from UTF-8 into a string. */
  output: 'string';
}

/** Either kind of output, for a choice made at run time. */
export interface TranslatorOptions {
  output?: 'bytes' | 'string';
}

/**
 * The filter as a stream, for input of any size in chunks of any size.
 * The output comes out through `onOutput` as soon as the lines it belongs
 * to are complete, and it does not depend on how the input is cut into
 * chunks. Memory is fixed when the translator is made: 193 KiB of the
 * engine's memory, given back by `close()` at once, or by the garbage
 * collector, maybe much later.
 *
 * `onOutput` is called from inside `feed` and `finish`. From inside it,
 * `feed`, `finish` and `close` on a Translator that is inside one of its
 * calls (its own, or another Translator's further up the stack) throw an
 * `Error` naming the call and change nothing. If `onOutput` throws, the
 * error goes on to the caller and the Translator is left holding no
 * input, ready for a new one.
 */
export class Translator {
  /** @throws RangeError when the engine has no memory left for another Translator. */
  constructor(onOutput: (chunk: Uint8Array) => void, options?: BytesOutput);
  constructor(onOutput: (chunk: string) => void, options: StringOutput);
  constructor(onOutput: (chunk: string | Uint8Array) => void, options?: TranslatorOptions);
  /**
   * Takes a chunk of input: bytes, or a string taken as UTF-8. Strings and
   * bytes may be mixed; the output is what `translate` gives on the same
   * strings and bytes in the same order. A string ending in the first half
   * of a surrogate pair holds it for the next string; bytes fed before that
   * string leave it a lone half, written as U+FFFD. An empty chunk changes
   * nothing. If `onOutput` throws, so does `feed`, the rest of the chunk is
   * not taken, and the translator holds no input.
   * @throws TypeError when the chunk is neither a string nor a Uint8Array.
   * @throws Error when called from an output callback while this
   * translator is inside a call, or when the translator is closed.
   */
  feed(chunk: string | Uint8Array): void;
  /**
   * Ends the input: a last line without a line feed is written with one,
   * and a held half of a surrogate pair is written as U+FFFD. The
   * translator is then ready for a new input.
   * @throws Error when called from an output callback while this
   * translator is inside a call, or when the translator is closed.
   */
  finish(): void;
  /**
   * Gives the translator's memory back at once; it cannot be used after.
   * Closing a closed translator does nothing.
   * @throws Error when called from an output callback while this
   * translator is inside a call: close it after the call returns.
   */
  close(): void;
}

export interface Rule {
  /** 'start': the first character of a line or piece; 'anywhere': every match. */
  readonly where: 'start' | 'anywhere';
  /** The exact, case-sensitive text the rule matches; a space matches a space. */
  readonly pattern: string;
  /** What each match becomes. */
  readonly replacement: string;
}

/**
 * The rules in the order they are applied; each sees what the ones before
 * it left. A rule's number is its index: rule 0 is the leading H.
 */
export const rules: readonly Rule[];

/** Which engine runs: the one built for WebAssembly SIMD128, or the portable one. */
export const kernel: 'simd128' | 'portable';

/** The size of the engine's WebAssembly memory, in bytes. */
export function engineMemoryBytes(): number;
