#!/usr/bin/env bash
# Sets up a Debian 12 machine (the packages of the program and of the tests, the missing
# ones), builds everything and runs the whole test suite.
# The servers the tests need are started and stopped by the tests themselves, on 127.0.0.1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}

bash "$top/scripts/setup-debian.sh" --tests
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DESPECIFICACOES_BUILD_TESTS=ON -DESPECIFICACOES_BUILD_BENCH=ON
cmake --build "$build"

# Fuzzing first, with its long output kept in a file, so that CTest's summary closes the run.
fuzz_log="$build/fuzz.log"
if ! bash "$top/scripts/fuzz.sh" >"$fuzz_log" 2>&1; then
  tail -n 60 "$fuzz_log"
  echo "fuzzing failed (whole output in $fuzz_log)" >&2
  exit 1
fi
grep '^fuzz.sh:' "$fuzz_log" || true

cd "$build"
ctest --output-on-failure --timeout 900 -j "$(nproc)"
