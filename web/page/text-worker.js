// Respells the text typed on the page, one whole text per message.
import { translate, rules, kernel } from './index.js';

self.addEventListener('message', ({ data }) => {
  self.postMessage({ type: 'text', text: translate(data) });
});
self.postMessage({ type: 'ready', rules, kernel });
