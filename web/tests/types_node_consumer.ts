// Type-checked with Node's types against the installed declarations: a
// Buffer in gives a Buffer out, and other bytes stay Uint8Array.
import { translate, Translator } from 'wendle';

const buffer: Buffer = translate(Buffer.from('the house'));
const bytes: Uint8Array = translate(new Uint8Array([116, 104, 101]));
const text: string = translate('the house');

const chunks: Uint8Array[] = [];
const stream = new Translator((chunk) => chunks.push(chunk));
stream.feed(buffer);
stream.close();

// @ts-expect-error a Uint8Array that is not a Buffer gives no Buffer
const notBuffer: Buffer = translate(new Uint8Array([116, 104, 101]));
export { bytes, text, notBuffer };
