#!/usr/bin/env bash
# Builds every fuzz target (an executable whose name ends in "_fuzz") in its own clang tree
# with libFuzzer and AddressSanitizer, replays the inputs that made it fail before, and runs
# it from the seed corpus kept in tests/corpus/<target>/ (valid inputs of the tests).
#
# FUZZ_SECONDS sets how long each target runs (default 20). FUZZ_SEED fixes libFuzzer's
# random seed; without it the run picks one and prints it, so that the same run can be
# repeated with FUZZ_SEED=<seed>. An input that makes a target fail is copied to
# tests/corpus/<target>/crashes/, where every later run replays it: commit it with the fix.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
seconds=${FUZZ_SECONDS:-20}
seed=${FUZZ_SEED:-$((($(date +%s) % 1000000) + 1))}
echo "fuzz.sh: seed $seed (repeat with FUZZ_SEED=$seed)"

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

# Every target runs even when an earlier one fails; the inputs that fail are kept in
# $build/fuzz-artifacts and copied beside the target's seeds.
artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
failed=()
for target in "${targets[@]}"; do
  program=$(find "$build" -type f -executable -name "$target" | head -n 1)
  seeds="$top/tests/corpus/$target"
  crashes="$seeds/crashes"
  if [ ! -d "$seeds" ] || [ -z "$(find "$seeds" -maxdepth 1 -type f -print -quit)" ]; then
    echo "fuzz.sh: $target has no seed corpus in $seeds" >&2
    failed+=("$target")
    continue
  fi
  mapfile -t replays < <(find "$crashes" -type f 2>/dev/null | sort)
  if [ "${#replays[@]}" -ne 0 ]; then
    echo "fuzz.sh: replaying ${#replays[@]} earlier failures of $target"
    if ! "$program" -timeout=25 "${replays[@]}"; then
      echo "fuzz.sh: $target still fails on an input of $crashes" >&2
      failed+=("$target")
      continue
    fi
  fi
  # New inputs go to a scratch folder; the seeds in the tree are only read.
  corpus=$(mktemp -d)
  rm -f "$artifacts/$target-"*
  echo "fuzz.sh: running $target for ${seconds}s from $seeds"
  status=0
  "$program" -seed="$seed" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$artifacts/$target-" "$corpus" "$seeds" || status=$?
  rm -rf "$corpus"
  if [ "$status" -ne 0 ]; then
    mapfile -t found < <(find "$artifacts" -maxdepth 1 -type f -name "$target-*")
    if [ "${#found[@]}" -ne 0 ]; then
      mkdir -p "$crashes"
      cp "${found[@]}" "$crashes/"
      echo "fuzz.sh: $target failed; its input is in $crashes (seed $seed)" >&2
    else
      echo "fuzz.sh: $target failed with status $status and left no input (seed $seed)" >&2
    fi
    failed+=("$target")
  fi
done
if [ "${#failed[@]}" -ne 0 ]; then
  echo "fuzz.sh: failed: ${failed[*]} (inputs in $artifacts)" >&2
  exit 1
fi
