// The page: respells what is typed as it is typed, and files of any size.
// The engine runs in workers, so typing never waits on it.
import { sizeText } from './sizes.js';

const input = document.getElementById('input');
const output = document.getElementById('output');
const copyButton = document.getElementById('copy');
const copyStatus = document.getElementById('copy-status');
const drop = document.getElementById('drop');
const fileInput = document.getElementById('file');
const progress = document.getElementById('progress');
const progressRow = document.getElementById('progress-row');
const fileStatus = document.getElementById('file-status');
const preview = document.getElementById('preview');
const download = document.getElementById('download');
const ruleRows = document.querySelector('#rules tbody');

// A worker whose engine has loaded once `ready` resolves; nothing is sent
// to it before.
function startWorker(name) {
  const worker = new Worker(new URL(name, import.meta.url), { type: 'module' });
  const ready = new Promise((resolve, reject) => {
    worker.addEventListener('message', function first({ data }) {
      if (data.type === 'ready') {
        worker.removeEventListener('message', first);
        resolve(data);
      }
    });
    worker.addEventListener('error', (event) => reject(new Error(event.message || 'the engine did not load')));
  });
  return { worker, ready };
}

// Spaces shown as a visible mark, as the rule table writes them.
function ruleText(text) {
  const code = document.createElement('code');
  code.textContent = text.replaceAll(' ', '␣');
  return code;
}

// Numbered as the engine numbers its rules: by their place in the table,
// from the leading H at 0.
function showRules(rules) {
  rules.forEach((rule, number) => {
    const row = ruleRows.insertRow();
    row.insertCell().textContent = String(number);
    row.insertCell().textContent = rule.where === 'start' ? 'first character of a line or piece' : 'anywhere';
    row.insertCell().append(ruleText(rule.pattern));
    row.insertCell().append(ruleText(rule.replacement));
  });
}

// Typing: at most one text is with the worker at a time. Whatever is typed
// meanwhile goes next, as one text, so work never piles up behind a long
// text however fast the typing. Past about 100 kB, showing the output
// holds up the page (a text area lays out all its text), so a long text
// is respelled when typing pauses rather than at every key.
const typing = startWorker('./text-worker.js');
const longText = 100_000;
const pause = 300;
let engineReady = false;
let inFlight = false;
let changed = false;
let pauseTimer = 0;

function sendText() {
  inFlight = true;
  changed = false;
  typing.worker.postMessage(input.value);
}

function requestText() {
  pauseTimer = 0;
  if (engineReady && !inFlight) {
    sendText();
  } else {
    changed = true;
  }
}

input.addEventListener('input', () => {
  clearTimeout(pauseTimer);
  pauseTimer = 0;
  if (input.value.length > longText) {
    changed = true;
    pauseTimer = setTimeout(requestText, pause);
  } else {
    requestText();
  }
});

typing.worker.addEventListener('message', ({ data }) => {
  if (data.type !== 'text') {
    return;
  }
  output.value = data.text;
  inFlight = false;
  if (changed && !pauseTimer) {
    sendText();
  }
});

typing.ready.then(({ rules }) => {
  showRules(rules);
  engineReady = true;
  if ((changed || input.value) && !pauseTimer) {
    sendText();
  }
}, (error) => {
  output.value = `The engine could not start: ${error.message}`;
});

// The Clipboard API is there only in a secure context (https, or this
// machine) and may be refused; either way the message says so and how to
// copy by hand, with the text selected ready for it.
copyButton.addEventListener('click', async () => {
  if (!navigator.clipboard?.writeText) {
    output.select();
    copyStatus.textContent = 'This browser offers no clipboard to the page here: the text is selected, copy it with the keyboard.';
    return;
  }
  try {
    await navigator.clipboard.writeText(output.value);
    copyStatus.textContent = 'Copied.';
  } catch (error) {
    output.select();
    copyStatus.textContent = `The browser did not let the page copy (${error.message}): the text is selected, copy it with the keyboard.`;
  }
});

// Files: each in a worker of its own, which reads it a slice at a time and
// reports how far it has read. A new file ends the one before; a file
// that fails ends its worker, so nothing is left running or held.
let fileJob = null;
let downloadUrl = null;

function endFileJob(worker) {
  worker.terminate();
  if (fileJob === worker) {
    fileJob = null;
  }
}

function respelledName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)}.wendle${name.slice(dot)}` : `${name}.wendle`;
}

// What the bar says to assistive technology, in the units the page shows,
// rather than a bare percentage.
function showRead(read, size) {
  progress.value = read;
  progress.setAttribute('aria-valuetext', `${sizeText(read)} of ${sizeText(size)}`);
}

function respellFile(file) {
  fileJob?.terminate();
  if (downloadUrl) {
    URL.revokeObjectURL(downloadUrl);
    downloadUrl = null;
  }
  download.hidden = true;
  preview.value = '';
  progress.max = Math.max(file.size, 1);
  showRead(0, file.size);
  progressRow.hidden = false;
  fileStatus.textContent = `Reading ${file.name} (${sizeText(file.size)})…`;

  const job = startWorker('./file-worker.js');
  fileJob = job.worker;
  job.worker.addEventListener('message', ({ data }) => {
    if (data.type === 'progress') {
      showRead(data.read, file.size);
    } else if (data.type === 'done') {
      showRead(file.size, file.size);
      // Full for an empty file too, whose bar runs to 1.
      progress.value = progress.max;
      downloadUrl = URL.createObjectURL(data.result);
      download.href = downloadUrl;
      download.download = respelledName(file.name);
      download.textContent = `Download ${download.download} (${sizeText(data.result.size)})`;
      download.hidden = false;
      preview.value = data.preview;
      fileStatus.textContent = `${file.name}: ${sizeText(file.size)} read, ${sizeText(data.result.size)} respelled.`;
      endFileJob(job.worker);
    } else if (data.type === 'failed') {
      fileStatus.textContent = `${file.name} could not be respelled: ${data.message}`;
      endFileJob(job.worker);
    }
  });
  job.ready.then(() => job.worker.postMessage(file), (error) => {
    fileStatus.textContent = `The engine could not start: ${error.message}`;
    endFileJob(job.worker);
  });
}

fileInput.addEventListener('change', () => {
  if (fileInput.files.length > 0) {
    respellFile(fileInput.files[0]);
  }
});

// A file dropped anywhere on the page is taken, rather than opened by the
// browser in place of the page.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  drop.classList.add('over');
});
document.addEventListener('dragleave', (event) => {
  if (event.relatedTarget === null) {
    drop.classList.remove('over');
  }
});
document.addEventListener('drop', (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  if (event.dataTransfer.files.length > 0) {
    respellFile(event.dataTransfer.files[0]);
  }
});
