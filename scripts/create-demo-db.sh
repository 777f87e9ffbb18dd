#!/usr/bin/env bash
# Creates the demo specification database (schema and demo data of db/) with the embedded
# Firebird engine and isql-fb; no server is needed.
#
# Usage: scripts/create-demo-db.sh [--force] OUTPUT.fdb
#   --force  replace OUTPUT.fdb when it exists
# Run as root, the file is handed to user firebird (mode 660) so a local server can open it too.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

force=0
if [ "${1:-}" = "--force" ]; then
  force=1
  shift
fi
if [ $# -ne 1 ]; then
  echo "usage: $0 [--force] OUTPUT.fdb" >&2
  exit 2
fi
mkdir -p "$(dirname "$1")"
output="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
if [ -e "$output" ]; then
  if [ "$force" -ne 1 ]; then
    echo "$0: $output exists (use --force to replace it)" >&2
    exit 1
  fi
  rm -f "$output"
fi

# A private lock folder keeps the embedded engine away from the server's /tmp/firebird.
lock=$(mktemp -d)
trap 'rm -rf "$lock"' EXIT
quoted=${output//\'/\'\'}
{
  echo "CREATE DATABASE '$quoted' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;"
  cat "$top/db/schema.sql" "$top/db/demo_data.sql"
} | FIREBIRD_LOCK=$lock ISC_USER=SYSDBA isql-fb -q -b -ch UTF8

if [ "$(id -u)" -eq 0 ] && id firebird >/dev/null 2>&1; then
  chown firebird:firebird "$output"
  chmod 660 "$output"
fi
echo "created $output"
