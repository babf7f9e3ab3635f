#!/usr/bin/env bash
# Installs the build tree BUILD into a temporary prefix, checks what is
# there, and builds and runs a small consumer against it, once found by
# find_package and once by pkg-config.
# Usage: install_test.sh BUILD SOURCE [COMPILER-FLAGS]
set -euo pipefail
build=$1 source=$2 flags=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" > /dev/null
for file in bin/wendle include/wendle/wendle.hpp lib/libwendle.a lib/cmake/wendle/wendle-config.cmake \
            lib/cmake/wendle/wendle-config-version.cmake lib/cmake/wendle/wendle-targets.cmake \
            lib/pkgconfig/wendle.pc share/man/man1/wendle.1; do
  [[ -f $prefix/$file ]] || { echo "install_test: $file was not installed" >&2; exit 1; }
done

expected="'ello fere, vis is me 'ahse
Ve cat sat on ve mat
wiv ve lidy
Fey fahght novin of it
Mahv"

# The header stands on its own, warnings on.
echo '#include <wendle/wendle.hpp>' | g++ -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only \
  -I "$prefix/include" -x c++ -

cmake -S "$source/tests/consumer" -B "$work/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="$flags" > /dev/null
cmake --build "$work/consumer" > /dev/null
[[ $("$work/consumer/consumer") == "$expected" ]] || { echo "install_test: find_package consumer gave the wrong output" >&2; exit 1; }

# shellcheck disable=SC2086: the flags are words
g++ -std=c++20 $flags "$source/tests/consumer/main.cpp" -o "$work/pkg-consumer" \
  $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs wendle)
[[ $("$work/pkg-consumer") == "$expected" ]] || { echo "install_test: pkg-config consumer gave the wrong output" >&2; exit 1; }

[[ $(echo 'Hello there' | "$prefix/bin/wendle" 2>/dev/null) == "'ello fere" ]]
echo "install_test: installed tree complete; find_package and pkg-config consumers built and ran"
