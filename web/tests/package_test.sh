#!/bin/sh
# Packs the npm package, installs the tarball into an empty project with
# nothing else in it, and runs the package's tests there, against what was
# installed.
# Usage: package_test.sh PACKAGE-DIR WORK-DIR TEST-FILE
set -eu
package=$1
work=$2
tests=$3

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

cp "$tests" .
node --test "$(basename "$tests")"
