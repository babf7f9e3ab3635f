#!/bin/sh
# Packs the npm package, checks that nothing in the tarball is executable,
# installs it into an empty project with nothing else in it, and there runs
# the package's tests, its loader's on spoilt copies of it, and type-checks
# consumers against its declarations, all on what was installed.
# Usage: package_test.sh PACKAGE-DIR WORK-DIR TESTS-DIR TEST-MODULES-DIR
set -eu
package=$1
work=$2
tests=$3
tsc="$4/node_modules/typescript/bin/tsc"

rm -rf "$work"
mkdir -p "$work/project"
tarball=$(cd "$work" && npm pack --silent "$package")
echo "packed $tarball:"
tar -tvzf "$work/$tarball" | sort -k 6

# Nothing in the package is a program: the modules are only ever read.
executable=$(tar -tvzf "$work/$tarball" | awk '$1 ~ /x/ { print $NF }')
if [ -n "$executable" ]; then
  echo "executable in the tarball: $executable" >&2
  exit 1
fi

cd "$work/project"
printf '{ "name": "consumer", "private": true, "type": "module" }\n' > package.json
npm install --offline --no-audit --no-fund "../$tarball"

# The package brings nothing with it.
installed=$(ls node_modules)
if [ "$installed" != wendle ]; then
  echo "node_modules holds more than wendle: $installed" >&2
  exit 1
fi

cp "$tests/package.test.mjs" "$tests/translator_property.test.mjs" "$tests/engine_memory.test.mjs" \
   "$tests/loader_fallback.test.mjs" "$tests/types_consumer.ts" "$tests/types_node_consumer.ts" \
   "$tests/types_commonjs_consumer.cts" .
node --test package.test.mjs translator_property.test.mjs engine_memory.test.mjs loader_fallback.test.mjs
# As an ES module with each resolution a project may use, with no Node
# types as in a browser project; as CommonJS; and with Node's types.
strict="--strict --noEmit --target es2022"
"$tsc" $strict --module nodenext --moduleResolution nodenext types_consumer.ts
"$tsc" $strict --module esnext --moduleResolution bundler types_consumer.ts
"$tsc" $strict --module nodenext --moduleResolution nodenext types_commonjs_consumer.cts
"$tsc" $strict --module nodenext --moduleResolution nodenext \
  --typeRoots "$4/node_modules/@types" --types node types_node_consumer.ts
echo "the consumers type-check against the installed declarations"
