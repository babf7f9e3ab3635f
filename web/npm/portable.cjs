'use strict';
// wendle/portable for require(): as the main CommonJS entry, on the
// portable engine.
const { commonJsEntry } = require('./commonjs.cjs');

module.exports = commonJsEntry(() => import('./node-portable.js'), 'wendle/portable');
