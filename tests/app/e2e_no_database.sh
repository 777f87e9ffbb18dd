#!/usr/bin/env bash
# End-to-end start-up without its database, under Xvfb: the reporter's one dialog appears
# before any window of the program, and once it is answered the program ends with exit code 1,
# the error once in the log of the user's state folder. A screenshot of the dialog is kept.
#
# Usage: e2e_no_database.sh EXECUTABLE ZLOG OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
. "$here/xvfb_session.sh"
# shellcheck source=especificacoes_session.sh
. "$here/especificacoes_session.sh"
exe=$1
zlog=$2
out=$3
work=$(mktemp -d)
trap 'stop_especificacoes; rm -rf "$work"' EXIT
mkdir -p "$out"
private_user_folders "$work"

dialog_or_end() { reporter_dialog_shown || ! kill -0 "$pid" 2>/dev/null; }
# answered ID PICTURES: the dialog has gone, or shows the next report (the helper may reuse
# its window), or the program has ended.
answered() {
  ! window_is_viewable "$1" || window_differs "$1" "$2" || ! kill -0 "$pid" 2>/dev/null
}

xvfb_start
ESPECIFICACOES_DATABASE=$work/missing.fdb FIREBIRD_LOCK=$work/lock "$exe" >"$work/out.txt" 2>&1 &
pid=$!
app_pid=$pid
# Every dialog is answered with "OK", at the dialog's bottom right, and none may share the
# screen with the main window. The one failure must give one dialog: the driver's exception,
# turned into a result code, is not reported besides the program's own exception made from it.
dialogs=0
while true; do
  app_pid=
  wait_for "a dialog or the end of the program" dialog_or_end
  app_pid=$pid
  dialog=$(reporter_dialog)
  [ -n "$dialog" ] || break
  wait_for "the dialog to settle" window_is_steady "$dialog"
  dialogs=$((dialogs + 1))
  screenshot "$out/no-database-$dialogs.png"
  if xdotool search --onlyvisible --name "^${main_title}\$" >/dev/null 2>&1; then
    echo "the main window is shown with the start-up error" >&2
    exit 1
  fi
  pictures=$(window_pictures "$dialog")
  size=$(window_size "$dialog")
  window_origin "$dialog"
  xdotool mousemove $((win_x + ${size%x*} - 45)) $((win_y + ${size#*x} - 18)) sleep 0.3 click 1
  app_pid=
  wait_for "the dialog to be answered" answered "$dialog" "$pictures"
  app_pid=$pid
done
status=0
wait "$pid" || status=$?
app_pid=
[ "$dialogs" -eq 1 ] || { echo "the program showed $dialogs dialogs, not one" >&2; exit 1; }
[ "$status" -eq 1 ] || { echo "the program ended with status $status, not 1" >&2; exit 1; }

# Every report is in the log of the user's state folder, with the database's error.
log=$work/state/ZentraLog/especificacoes.elf
entries=$("$zlog" log count "$log")
[ "$entries" = "$dialogs" ] || { echo "$dialogs dialogs, $entries log entries" >&2; exit 1; }
for ((entry = 1; entry <= entries; entry++)); do
  message=$("$zlog" log field "$log" "$entry" 2.6)
  grep -q 'missing.fdb' <<<"$message" || { echo "logged message: '$message'" >&2; exit 1; }
done
echo "$dialogs dialogs; screenshot: $out/no-database-1.png"
