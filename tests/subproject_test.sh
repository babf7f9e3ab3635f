#!/usr/bin/env bash
# Builds a program of someone else's (tests/consumer) that takes wendle's
# source tree into its own build, once by add_subdirectory and once by
# FetchContent, as C++17; runs it; and installs it, which must install the
# consumer's program and nothing of wendle's.
# Usage: subproject_test.sh SOURCE [COMPILER-FLAGS]
set -euo pipefail
source=$1 flags=${2:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "subproject_test: $*" >&2; exit 1; }

for way in subdirectory fetchcontent; do
  build=$work/$way prefix=$work/$way-prefix
  cmake -S "$source/tests/consumer" -B "$build" -G Ninja -DWENDLE_FROM=$way -DWENDLE_SOURCE="$source" \
    -DCMAKE_CXX_STANDARD=17 -DCMAKE_CXX_EXTENSIONS=OFF -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > /dev/null
  cmake --build "$build" > /dev/null
  # wendle builds itself as C++20 without raising its user's standard.
  python3 - "$build/compile_commands.json" <<'CHECK' || fail "$way: the standards are not as chosen"
import json, sys
for entry in json.load(open(sys.argv[1])):
    want = "-std=c++17" if entry["file"].endswith("consumer/main.cpp") else "-std=c++20"
    if want not in entry["command"].split():
        sys.exit(f"{entry['file']} is not compiled with {want}: {entry['command']}")
CHECK
  cmp -s <("$build/consumer") "$source/tests/consumer/expected.txt" || fail "$way: the consumer gave the wrong output"
  # wendle's program is there to be built on request, not by default.
  [[ -z $(find "$build" -type f -name wendle) ]] || fail "$way: the consumer's build built wendle's program"

  cmake --install "$build" --prefix "$prefix" > /dev/null
  installed=$(cd "$prefix" && find . -type f | sort)
  [[ $installed == ./bin/consumer ]] || fail "$way: installing the consumer installed more than its program:"$'\n'"$installed"
done
echo "subproject_test: add_subdirectory and FetchContent consumers built as C++17, ran, and installed only their own program"
