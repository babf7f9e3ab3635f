// Loading the engine: the first of its modules that this runtime can run,
// made an instance, and what the engine says about itself (its rule table
// and its kernel) read once. The SIMD128 module comes first, the portable
// one after it: a module that cannot be read, fetched, compiled or started
// is passed over for the next, and if none starts, the error names each
// one tried and what stopped it.
//
// A module is compiled synchronously, which browsers allow on their main
// thread for modules of up to 8 MB (Chrome from 114; Firefox and Safari
// set no such limit), so that an entry whose bytes are at hand starts
// before its import resolves, with no top-level await.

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

function start(bytes) {
  const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
  instance.exports._initialize();
  instance.exports.wendle_start();
  return instance.exports;
}

function noEngine(tried) {
  return new Error(`wendle: no WebAssembly engine could start; tried ${tried.join(', ')}`);
}

// `candidates` are { name, read }, where read() gives a module's bytes.
export function instantiate(candidates) {
  const tried = [];
  for (const { name, read } of candidates) {
    try {
      return start(read());
    } catch (error) {
      tried.push(`${name} (${error.message})`);
    }
  }
  throw noEngine(tried);
}

async function fetchBytes(url) {
  const response = await fetch(url);
  if (!response.ok) {
    throw new Error(`${response.status} ${response.statusText}`.trim());
  }
  return new Uint8Array(await response.arrayBuffer());
}

// The same for modules fetched from `urls`, each only if the one before
// it did not start.
export async function instantiateFetched(urls) {
  const tried = [];
  for (const url of urls) {
    try {
      return start(await fetchBytes(url));
    } catch (error) {
      tried.push(`${url} (${error.message})`);
    }
  }
  throw noEngine(tried);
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
