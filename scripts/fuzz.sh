#!/usr/bin/env bash
# Builds every fuzz target (an executable whose name ends in "_fuzz") in its own clang tree
# with libFuzzer and AddressSanitizer, and runs each one briefly from an empty corpus.
# FUZZ_SECONDS sets how long each runs (default 20).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-20}

cmake -S "$top" -B "$build" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="-fsanitize=fuzzer-no-link,address" \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address" \
  -DESPECIFICACOES_FUZZ=ON -DESPECIFICACOES_BUILD_BENCH=OFF

mapfile -t targets < <(ninja -C "$build" -t targets all |
  sed -n 's/^\([A-Za-z0-9_]*_fuzz\): phony$/\1/p' | grep -v '^cmake_' | sort -u)
if [ "${#targets[@]}" -eq 0 ]; then
  echo "fuzz.sh: no fuzz targets" >&2
  exit 1
fi
ninja -C "$build" "${targets[@]}"

# Every target runs even when an earlier one fails; inputs that crash are kept in
# $build/fuzz-artifacts for reproduction (run the target with the file as its argument).
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
failed=()
for target in "${targets[@]}"; do
  program=$(find "$build" -type f -executable -name "$target" | head -n 1)
  corpus=$(mktemp -d)
  echo "fuzz.sh: running $target for ${seconds}s"
  status=0
  "$program" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$corpus" || status=$?
  rm -rf "$corpus"
  if [ "$status" -ne 0 ]; then
    failed+=("$target")
  fi
done
if [ "${#failed[@]}" -ne 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
