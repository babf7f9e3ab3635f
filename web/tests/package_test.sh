#!/bin/sh
# Packs the npm package, installs the tarball into an empty project with
# nothing else in it, and there runs the package's tests and type-checks a
# consumer against its declarations, both on what was installed.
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
tar -tzf "$work/$tarball" | sort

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
   "$tests/types_consumer.ts" "$tests/types_node_consumer.ts" .
node --test package.test.mjs translator_property.test.mjs engine_memory.test.mjs
# Once as in a browser project, with no Node types, and once with them.
"$tsc" --strict --noEmit --module nodenext --moduleResolution nodenext --target es2022 types_consumer.ts
"$tsc" --strict --noEmit --module nodenext --moduleResolution nodenext --target es2022 \
  --typeRoots "$4/node_modules/@types" --types node types_node_consumer.ts
echo "types_consumer.ts and types_node_consumer.ts type-check against the installed declarations"
