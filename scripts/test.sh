#!/usr/bin/env bash
# Sets up a Debian 12 machine (packages), builds everything and runs the whole test suite.
# The servers the tests need are started and stopped by the tests themselves, on 127.0.0.1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}

bash "$top/scripts/setup-debian.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
cd "$build"
ctest --output-on-failure --timeout 900 -j "$(nproc)"
bash "$top/scripts/fuzz.sh"
