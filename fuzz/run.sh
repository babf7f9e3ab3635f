#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS (60 by default), starting
# from its seed corpus in fuzz/corpus; exits non-zero on any finding.
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

run() {
  local target=$1 seeds=$2
  shift 2
  local work=build/fuzz/corpus/$target
  mkdir -p "$work"
  echo "== $target for ${seconds}s"
  build/fuzz/fuzz/"$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 \
    -dict=fuzz/patterns.dict -artifact_prefix=build/fuzz/ "$@" "$work" "fuzz/corpus/$seeds"
}

run engine_fuzzer engine -max_len=4096
run stream_fuzzer stream -max_len=4096
