// Type-checked against the installed package's declarations: what a user
// writes must compile, and each misuse marked below must not.
import { engineMemoryBytes, kernel, rules, translate, Translator, type Rule } from 'wendle';
import * as portable from 'wendle/portable';

const text: string = translate('the house');
const bytes: Uint8Array = translate(new Uint8Array([116, 104, 101]));
const alsoText: string = portable.translate(text);

const chunks: Uint8Array[] = [];
const byteStream = new Translator((chunk) => {
  chunks.push(chunk);
});
byteStream.feed(alsoText);
byteStream.feed(bytes);
byteStream.finish();
byteStream.close();

const lines: string[] = [];
const textStream = new Translator((chunk: string) => {
  lines.push(chunk);
}, { output: 'string' });
textStream.close();

const first: Rule | undefined = rules[0];
const where: 'start' | 'anywhere' | undefined = first?.where;
const which: 'simd128' | 'portable' = kernel;
const size: number = engineMemoryBytes();
export { where, which, size };

// @ts-expect-error a number is neither text nor bytes
translate(42);
// @ts-expect-error a string in gives a string out
const notBytes: Uint8Array = translate('the');
// @ts-expect-error string chunks come only with { output: 'string' }
new Translator((chunk: string) => lines.push(chunk));
// @ts-expect-error the rule table cannot be changed
rules.push({ where: 'anywhere', pattern: 'a', replacement: 'b' });
export { notBytes };
