// Respells the text typed on the page, one whole text per message.
import { translate, rules, kernel } from './fetch.js';

self.addEventListener('message', ({ data }) => {
  self.postMessage({ type: 'text', text: translate(data) });
});
self.postMessage({ type: 'ready', rules, kernel });
