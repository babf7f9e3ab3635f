// Type-checked against the installed package's declarations, as an ES
// module, with `nodenext` and with `bundler` resolution: what a user writes
// must compile, and each misuse marked below must not.
import {
  engineMemoryBytes, kernel, rules, translate, Translator,
  type BytesOutput, type Rule, type StringOutput, type TranslatorOptions,
} from 'wendle';
import * as fetched from 'wendle/fetch';
import * as portable from 'wendle/portable';

const text: string = translate('the house');
const bytes: Uint8Array = translate(new Uint8Array([116, 104, 101]));
const alsoText: string = portable.translate(text);
const fetchedText: string = fetched.translate(text);

// Either kind, known only at run time, gives either kind.
declare const input: string | Uint8Array;
const either: string | Uint8Array = translate(input);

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

const bytesOptions: BytesOutput = { output: 'bytes' };
const stringOptions: StringOutput = { output: 'string' };
new portable.Translator((chunk: Uint8Array) => chunks.push(chunk), bytesOptions).close();
new fetched.Translator((chunk: string) => lines.push(chunk), stringOptions).close();

// An output kind chosen at run time: the callback takes either.
declare const kind: 'bytes' | 'string';
const options: TranslatorOptions = { output: kind };
const mixed: (string | Uint8Array)[] = [];
new Translator((chunk) => mixed.push(chunk), options).close();
new Translator((chunk: string | Uint8Array) => mixed.push(chunk), { output: kind }).close();

const first: Rule | undefined = rules[0];
const where: 'start' | 'anywhere' | undefined = first?.where;
const which: 'simd128' | 'portable' = kernel;
const size: number = engineMemoryBytes();
export { either, fetchedText, where, which, size };

// @ts-expect-error a number is neither text nor bytes
translate(42);
// @ts-expect-error a string in gives a string out
const notBytes: Uint8Array = translate('the');
// @ts-expect-error either kind in may give a string out
const notBytesEither: Uint8Array = translate(input);
// @ts-expect-error string chunks come only with { output: 'string' }
new Translator((chunk: string) => lines.push(chunk));
// @ts-expect-error a callback for bytes alone cannot take an output chosen at run time
new Translator((chunk: Uint8Array) => chunks.push(chunk), options);
// @ts-expect-error the output is 'bytes' or 'string'
new Translator(() => {}, { output: 'utf8' });
// @ts-expect-error the rule table cannot be changed
rules.push({ where: 'anywhere', pattern: 'a', replacement: 'b' });
// @ts-expect-error `ready` is for require() alone: an import is ready when it resolves
import { ready } from 'wendle';
export { notBytes, notBytesEither, ready };
