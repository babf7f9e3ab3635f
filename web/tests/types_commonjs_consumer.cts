// Type-checked with `nodenext` as CommonJS (a .cts file, whose imports
// compile to require()) against the installed declarations: the exports
// of the ES module, and `ready`.
import { engineMemoryBytes, kernel, ready, rules, translate, Translator, type Rule } from 'wendle';
import * as portable from 'wendle/portable';

declare const input: string | Uint8Array;

async function main(): Promise<void> {
  const settled: void = await ready;
  await portable.ready;
  const text: string = translate('the house');
  const bytes: Uint8Array = portable.translate(new Uint8Array([116, 104, 101]));
  const either: string | Uint8Array = translate(input);
  const lines: string[] = [];
  const stream = new Translator((chunk: string) => lines.push(chunk), { output: 'string' });
  stream.feed(bytes);
  stream.close();
  const first: Rule | undefined = rules[0];
  const which: 'simd128' | 'portable' = kernel;
  const size: number = engineMemoryBytes();
  console.log(settled, text, either, first, which, size);
}
main();

// @ts-expect-error `ready` settles to nothing: the exports are the module's own
const notModule: Promise<{ translate: unknown }> = ready;
export { notModule };
