// Loading the engine: the module's bytes, read as Node or a browser reads
// them, made an instance, and what the engine says about itself (its rule
// table and its kernel) read once.

async function readModule(url) {
  if (url.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return readFile(url);
  }
  const response = await fetch(url);
  if (!response.ok) {
    throw new Error(`wendle: cannot load ${url}: ${response.status} ${response.statusText}`);
  }
  return new Uint8Array(await response.arrayBuffer());
}

// The module needs only two things from its host: a note that its memory
// grew (every view is made afresh from the memory, so nothing to do) and a
// way to stop, which only a failure inside the engine takes.
const imports = {
  env: { emscripten_notify_memory_growth() {} },
  wasi_snapshot_preview1: {
    proc_exit(code) {
      throw new Error(`wendle: the WebAssembly engine stopped (status ${code})`);
    },
  },
};

// The first of the modules at `urls` that this runtime can run, started:
// the SIMD128 one is listed first, the portable one after it.
export async function instantiate(urls) {
  for (const url of urls) {
    const bytes = await readModule(url);
    if (WebAssembly.validate(bytes)) {
      const { instance } = await WebAssembly.instantiate(bytes, imports);
      instance.exports._initialize();
      instance.exports.wendle_start();
      return instance.exports;
    }
  }
  throw new Error('wendle: this runtime can run none of the WebAssembly modules');
}

function text(wasm, address, size) {
  return new TextDecoder().decode(new Uint8Array(wasm.memory.buffer, address >>> 0, size >>> 0));
}

const places = ['start', 'anywhere'];

// The rule table, numbered as the engine numbers it: by index, the leading
// H first.
export function ruleTable(wasm) {
  const rules = [];
  for (let index = 0; index < wasm.wendle_rule_count(); ++index) {
    const where = places[wasm.wendle_rule_place(index)];
    if (where === undefined) {
      throw new Error(`wendle: the engine's rule ${index} applies at a place this binding does not know`);
    }
    rules.push(Object.freeze({
      where,
      pattern: text(wasm, wasm.wendle_rule_pattern(index), wasm.wendle_rule_pattern_size(index)),
      replacement: text(wasm, wasm.wendle_rule_replacement(index), wasm.wendle_rule_replacement_size(index)),
    }));
  }
  return Object.freeze(rules);
}

// The engine's kernels by the names the package gives them.
const kernelNames = new Map([['scalar', 'portable'], ['simd128', 'simd128']]);

export function kernelOf(wasm) {
  const name = text(wasm, wasm.wendle_kernel_name(), wasm.wendle_kernel_name_size());
  const kernel = kernelNames.get(name);
  if (kernel === undefined) {
    throw new Error(`wendle: the engine runs a kernel this binding does not know: ${JSON.stringify(name)}`);
  }
  return kernel;
}
