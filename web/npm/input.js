// What the binding takes as text: a string or a Uint8Array, and an error
// that says what was passed instead; and bytes given back as the kind they
// came as, a Node Buffer for a Buffer.

// The runtime's own Buffer, where it has one, read from the global rather
// than imported, so that a bundle for the browser meets no Node built-in.
const RuntimeBuffer = globalThis.Buffer;

export function isBuffer(value) {
  return RuntimeBuffer !== undefined && RuntimeBuffer.isBuffer(value);
}

// The same bytes as a Buffer, without a copy.
export function asBuffer(bytes) {
  return RuntimeBuffer.from(bytes.buffer, bytes.byteOffset, bytes.length);
}

// What a value is, for an error message that says what was passed.
export function describe(value) {
  if (value === null || value === undefined) {
    return String(value);
  }
  if (typeof value === 'object') {
    return `an object (${value.constructor?.name ?? 'with no prototype'})`;
  }
  return `a ${typeof value}`;
}

export function requireInput(value, where) {
  if (typeof value !== 'string' && !(value instanceof Uint8Array)) {
    throw new TypeError(`wendle: ${where} takes a string or a Uint8Array, not ${describe(value)}`);
  }
}
