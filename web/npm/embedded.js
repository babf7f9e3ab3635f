// A module carried inside the JavaScript, in base64, as a candidate for
// startEngine(): a bundle of it needs no file beside it, whatever the
// bundler does with files. Decoded only if it is tried.
function decode(base64) {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let at = 0; at < binary.length; ++at) {
    bytes[at] = binary.charCodeAt(at);
  }
  return bytes;
}

export function embedded(name, base64) {
  return { name: `${name}, embedded`, read: () => decode(base64) };
}
