// A size as people read it: whole bytes below a kibibyte, else one decimal
// place in the smallest binary unit, up to GiB, that keeps the figure below
// 1024 once rounded, so that a byte short of a mebibyte reads "1.0 MiB"
// rather than "1024.0 KiB".
const units = ['KiB', 'MiB', 'GiB'];

export function sizeText(bytes) {
  if (bytes < 1024) {
    return `${bytes} B`;
  }
  let value = bytes / 1024;
  let unit = 0;
  while (unit < units.length - 1 && Number(value.toFixed(1)) >= 1024) {
    value /= 1024;
    ++unit;
  }
  return `${value.toFixed(1)} ${units[unit]}`;
}
