'use strict';
// wendle for require(): the package's exports, and `ready`, which settles
// once they work (commonjs.cjs).
const { commonJsEntry } = require('./commonjs.cjs');

module.exports = commonJsEntry(() => import('./node.js'), 'wendle');
