#!/usr/bin/env bash
# Installs the build tree BUILD into a temporary prefix, checks what is
# there, and builds and runs programs of someone else's against it: one
# found by find_package (C++20), one by pkg-config with plain g++ and its
# default standard, the same by docs/library.md's pkg-config lines, and a
# shared object with the static library linked in.
# Usage: install_test.sh BUILD SOURCE [COMPILER-FLAGS]
set -euo pipefail
build=$1 source=$2 flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "install_test: $*" >&2; exit 1; }
expected=$source/tests/consumer/expected.txt

cmake --install "$build" --prefix "$prefix" > /dev/null
# The library's folder is lib, or lib/<multiarch> for a /usr prefix.
pc_file=$(find "$prefix" -name wendle.pc)
[[ -n $pc_file ]] || fail "wendle.pc was not installed"
libdir=$(dirname "$(dirname "${pc_file#"$prefix"/}")")
files=(bin/wendle include/wendle/wendle.hpp include/wendle/version.hpp "$libdir/libwendle.a"
       "$libdir/cmake/wendle/wendle-config.cmake" "$libdir/cmake/wendle/wendle-config-version.cmake"
       "$libdir/cmake/wendle/wendle-targets.cmake" share/man/man1/wendle.1.gz)
# A build for the debian/ packages leaves each package's documents to debhelper.
if grep -q '^WENDLE_INSTALL_DEBIAN_DOCS:BOOL=ON$' "$build/CMakeCache.txt"; then
  for package in wendle libwendle-dev; do
    files+=("share/doc/$package/copyright" "share/doc/$package/changelog.gz" "share/doc/$package/changelog.Debian.gz")
  done
fi
for file in "${files[@]}"; do
  [[ -f $prefix/$file ]] || fail "$file was not installed"
done
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig

# The header stands on its own, warnings on, in either standard.
for standard in c++17 c++20; do
  echo '#include <wendle/wendle.hpp>' | g++ -std=$standard -Wall -Wextra -Wpedantic -Werror -fsyntax-only \
    -I "$prefix/include" -x c++ - || fail "the header does not compile as $standard"
done

# The version the header gives is the one the package files give, its
# numbers those it begins with (a development version goes on: 1.1.0~dev1).
printf '%s\n' '#include <wendle/wendle.hpp>' '#include <cstdio>' \
  '#if WENDLE_VERSION_MAJOR < 1' '#error no major version' '#endif' \
  'int main() { std::printf("%d.%d.%d %s\n", WENDLE_VERSION_MAJOR, WENDLE_VERSION_MINOR, WENDLE_VERSION_PATCH, WENDLE_VERSION); }' |
  g++ -I "$prefix/include" -x c++ - -o "$work/version"
version=$(pkg-config --modversion wendle)
read -r numbers header_version < <("$work/version")
[[ $header_version == "$version" && $version == "$numbers"* ]] ||
  fail "the header gives version $numbers $header_version, the package $version"
# wendle.pc names the prefix it was installed under.
[[ $(pkg-config --variable=prefix wendle) == "$prefix" ]] || fail "wendle.pc's prefix is not $prefix"

cmake -S "$source/tests/consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_STANDARD=20 -DCMAKE_CXX_FLAGS="$flags" > /dev/null
cmake --build "$work/consumer" > /dev/null
cmp -s <("$work/consumer/consumer") "$expected" || fail "the find_package consumer gave the wrong output"

# shellcheck disable=SC2046,SC2086: the flags and pkg-config's output are words
g++ $flags "$source/tests/consumer/main.cpp" -o "$work/pkg-consumer" $(pkg-config --cflags --libs wendle)
cmp -s <("$work/pkg-consumer") "$expected" || fail "the pkg-config consumer gave the wrong output"

# The pkg-config lines docs/library.md gives, one for each compiler the
# README names, run as written on a program named as there. They take none
# of this build's flags, which a sanitizer build's library needs.
mapfile -t doc_lines < <(grep -E '^(g|clang)\+\+ .*\$\(pkg-config --cflags --libs wendle\)$' "$source/docs/library.md")
[[ ${#doc_lines[@]} == 2 && ${doc_lines[0]} == "g++ "* && ${doc_lines[1]} == "clang++ "* ]] ||
  fail "docs/library.md does not give a pkg-config line for g++ and then one for clang++"
if [[ -n $flags ]]; then
  echo "install_test: docs/library.md's pkg-config lines not tried: they take none of this build's flags, $flags"
else
  mkdir "$work/your-project"
  cp "$source/tests/consumer/main.cpp" "$work/your-project/your_program.cpp"
  for line in "${doc_lines[@]}"; do
    if ! command -v "${line%% *}" > /dev/null; then
      echo "install_test: ${line%% *} is not installed, so this line of docs/library.md is not tried: $line"
      continue
    fi
    rm -f "$work/your-project/a.out"
    (cd "$work/your-project" && sh -c "$line") || fail "this line of docs/library.md failed: $line"
    cmp -s <("$work/your-project/a.out") "$expected" || fail "the program built by '$line' gave the wrong output"
  done
fi

# shellcheck disable=SC2046,SC2086
g++ $flags -shared -fPIC "$source/tests/consumer/shared_object.cpp" -o "$work/librespell.so" \
  $(pkg-config --cflags --libs wendle) || fail "the static library does not link into a shared object"
# shellcheck disable=SC2086
g++ $flags "$source/tests/consumer/shared_object_main.cpp" -o "$work/shared-consumer" -L "$work" -lrespell \
  -Wl,-rpath,"$work"
[[ $("$work/shared-consumer") == "wiv ve lidy" ]] || fail "the shared object gave the wrong output"
# The engine inside it stays its own: the shared object exports its own
# function and none of the engine's, public, detail:: or private.
exported=$(nm -D --defined-only -C "$work/librespell.so")
grep -q ' respelled' <<< "$exported" || fail "the shared object does not export its own function"
if grep 'wendle::' <<< "$exported"; then
  fail "the shared object exports the engine's symbols above"
fi

[[ $(echo 'Hello there' | "$prefix/bin/wendle" 2>/dev/null) == "'ello fere" ]] || fail "the installed program gave the wrong output"
echo "install_test: installed tree complete; find_package, pkg-config and shared-object consumers built and ran"
