// What the binding takes as text: a string or a Uint8Array, and an error
// that says what was passed instead.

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
