#!/usr/bin/env bash
# Every artifact the project ships, built a second time from the commit,
# in a folder of another depth with the clock 400 days ahead (faketime),
# and compared byte for byte with the first builds in this tree: the
# debian/ build's source and binary packages (build/debian, built again
# without its tests, which must not change them), the arm64 packages
# (build/arm64-package), wendle.exe (build/windows), the WebAssembly
# modules and the npm tarball packed from build/wasm/npm. Run it after
# those builds, as .ci/run does. The archives' times come from
# debian/changelog (SOURCE_DATE_EPOCH), not from the day of the build.
# Usage: reproducible_test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "reproducible_test: $*" >&2; exit 1; }
for first in build/debian build/arm64-package build/windows/wendle.exe build/wasm/npm; do
  [[ -e $first ]] || fail "$first is missing: build it first"
done
later() { faketime -m -f +400d "$@"; }
second=$PWD/build/reproducible/a/folder/further/down
rm -rf build/reproducible
mkdir -p "$second/tree"
git archive HEAD | tar -x -C "$second/tree"

# Each file the first build made, against the one the second made.
same() {
  local first=$1 again=$2
  [[ -f $again ]] || fail "the second build made no $(basename "$again")"
  cmp "$first" "$again" || fail "$first and $again differ"
  echo "reproducible_test: the same bytes twice: $(basename "$first")"
}

DEB_BUILD_OPTIONS=nocheck later tests/debian_build.sh HEAD "$second/debian" -j"$(nproc)" > "$second/debian.log" 2>&1 ||
  { tail -40 "$second/debian.log"; fail "the second debian/ build failed"; }
for file in build/debian/*.deb build/debian/*.dsc build/debian/*.tar.*; do
  same "$file" "$second/debian/$(basename "$file")"
done

(cd "$second/tree" && later cmake --workflow --preset arm64-package > "$second/arm64.log" 2>&1) ||
  { tail -40 "$second/arm64.log"; fail "the second arm64 build failed"; }
for file in build/arm64-package/*.deb; do
  same "$file" "$second/tree/build/arm64-package/$(basename "$file")"
done

(cd "$second/tree" && later cmake --preset windows && later cmake --build --preset windows) > "$second/windows.log" 2>&1 ||
  { tail -40 "$second/windows.log"; fail "the second Windows build failed"; }
same build/windows/wendle.exe "$second/tree/build/windows/wendle.exe"

(cd "$second/tree" && later cmake --preset wasm &&
  later cmake --build --preset wasm --target wendle_wasm wendle_wasm_simd128 wendle_embedded_modules) > "$second/wasm.log" 2>&1 ||
  { tail -40 "$second/wasm.log"; fail "the second WebAssembly build failed"; }
mkdir -p build/reproducible/npm "$second/npm"
tarball=$(cd build/reproducible/npm && npm pack --silent "$OLDPWD/build/wasm/npm")
(cd "$second/npm" && later npm pack --silent "$second/tree/build/wasm/npm") > /dev/null
for module in wendle.wasm wendle-simd128.wasm; do
  same "build/wasm/npm/$module" "$second/tree/build/wasm/npm/$module"
done
same "build/reproducible/npm/$tarball" "$second/npm/$tarball"
