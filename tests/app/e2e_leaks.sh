#!/usr/bin/env bash
# End-to-end run of the real program with leak detection switched on in a copy of it by
# "zlog options set": started on the demo database under Xvfb, used (rows of the list made
# current, with and without a product) and closed with "Sair". The switches are the shipped
# ones with detection on, so the blocks left at the end are freed too. The leaks reported must
# be the program's own, and it has none: the log it writes stays empty of memory-leak reports,
# and the program ends with status 0.
#
# Usage: e2e_leaks.sh EXECUTABLE ZLOG SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
. "$here/xvfb_session.sh"
# shellcheck source=especificacoes_session.sh
. "$here/especificacoes_session.sh"
zlog=$2
top=$3
work=$(mktemp -d)
trap 'stop_especificacoes; rm -rf "$work"' EXIT

# The copy carries its driver beside it, as the program is installed.
cp "$1" "$work/especificacoes"
cp "$(dirname "$1")/libdbxfb.so" "$work/"
# The log folder must exist, or the reporter writes to its fallback in the state folder.
mkdir -p "$work/log"
private_user_folders "$work"
"$zlog" options set "$work/especificacoes" Byte14=0x1F "LogLocation=$work/log"
options=$("$zlog" options show "$work/especificacoes")
grep -qx 'Byte14=0x1F' <<<"$options" || { echo "leak detection was not switched on" >&2; exit 1; }

for product in TA-101 ""; do
  run=$work/run${product:-plain}
  mkdir -p "$run"
  start_especificacoes "$work/especificacoes" "$top" "$run" ${product:+"$product"}
  for row in 3 1 2; do
    click 60 $((96 + 20 + 19 * row + 9))
  done
  sleep 0.5
  stop_with_sair
  xvfb_stop
done

# Every report the program wrote is in the log; a leak report names its exception class.
if grep -rl "EMemoryLeak" "$work/log" "$work/state" >/dev/null 2>&1; then
  echo "leak reports of a run without leaks:" >&2
  find "$work/log" -type f -exec "$zlog" log show {} \; >&2
  exit 1
fi
echo "no leaks reported"
