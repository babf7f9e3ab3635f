'use strict';
// wendle from CommonJS. require() cannot wait, and Node releases before
// 20.19 cannot require() an ES module at all, so a CommonJS entry loads
// the package's ES module with import(), the same module an import gets
// (one engine, however the package is loaded), and says so by `ready`.
// Its functions and its Translator pass each call on once `ready` has
// settled; before that they throw an error that says to await it.

// The entry for the ES module that `load` imports; `name` is what
// require() was given, for the error.
exports.commonJsEntry = function commonJsEntry(load, name) {
  let engine = null;

  function started(what) {
    if (engine === null) {
      throw new Error(`wendle: ${what} before the engine has started: await require('${name}').ready first`);
    }
    return engine;
  }

  // What `new Translator()` makes is the engine's own Translator.
  class Translator {
    constructor(onOutput, options) {
      return new (started('new Translator()').Translator)(onOutput, options);
    }

    static [Symbol.hasInstance](value) {
      return engine !== null && value instanceof engine.Translator;
    }
  }

  function translate(text) {
    return started('translate()').translate(text);
  }

  function engineMemoryBytes() {
    return started('engineMemoryBytes()').engineMemoryBytes();
  }

  const ready = load().then((module) => {
    engine = module;
  });

  return Object.freeze(Object.defineProperties({}, {
    ready: { value: ready, enumerable: true },
    translate: { value: translate, enumerable: true },
    Translator: { value: Translator, enumerable: true },
    rules: { get: () => started('rules').rules, enumerable: true },
    kernel: { get: () => started('kernel').kernel, enumerable: true },
    engineMemoryBytes: { value: engineMemoryBytes, enumerable: true },
  }));
};
