#!/usr/bin/env bash
# Installs the Debian packages that building and running need (only those missing), builds
# especificacoes and zlog, creates the demo database when it is missing and runs the program
# on it.
#
# Usage: scripts/run.sh [PRODUCT-CODE]
#   PRODUCT-CODE  the product to assign specifications to (a code of table COMPONEN, e.g.
#                 TA-101); without it the program is a plain editor of the specifications.
# Environment:
#   ESPECIFICACOES_DATABASE  the database to use instead of the demo one: a file path (embedded
#                            engine) or host:path (a Firebird server); nothing is created then.
#   BUILD_DIR                the build folder (default: build/ at the top of the repository).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "$0: no display: run it in a graphical session (or set DISPLAY)" >&2
  exit 1
fi

bash "$top/scripts/setup-debian.sh"
# The tests and benchmarks need packages of their own (scripts/test.sh installs them).
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DESPECIFICACOES_BUILD_TESTS=OFF -DESPECIFICACOES_BUILD_BENCH=OFF
cmake --build "$build" --target especificacoes zlog

if [ -z "${ESPECIFICACOES_DATABASE:-}" ]; then
  demo=$build/demo/especificacoes.fdb
  if [ ! -e "$demo" ]; then
    bash "$top/scripts/create-demo-db.sh" "$demo"
  fi
  export ESPECIFICACOES_DATABASE=$demo
fi
exec "$build/app/especificacoes" "$@"
