// Respells one file, read a slice at a time, and reports after each slice
// how far it has read. The result is a Blob of exactly the bytes the
// program writes for the file; the page shows the start of it.
import { Translator } from './fetch.js';

const slice = 1 << 20;
const previewBytes = 1 << 16;

self.addEventListener('message', async ({ data: file }) => {
  try {
    const chunks = [];
    const translator = new Translator((chunk) => chunks.push(chunk));
    for (let read = 0; read < file.size;) {
      const bytes = new Uint8Array(await file.slice(read, read + slice).arrayBuffer());
      if (bytes.length === 0) {
        throw new Error('the file became shorter while it was read');
      }
      translator.feed(bytes);
      read += bytes.length;
      self.postMessage({ type: 'progress', read });
    }
    translator.finish();
    translator.close();
    const result = new Blob(chunks, { type: 'text/plain' });
    self.postMessage({ type: 'done', result, preview: await result.slice(0, previewBytes).text() });
  } catch (error) {
    self.postMessage({ type: 'failed', message: error.message ?? String(error) });
  }
});
self.postMessage({ type: 'ready' });
