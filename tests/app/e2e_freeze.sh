#!/usr/bin/env bash
# End-to-end run of the program with freeze and leak detection switched on in a copy of it by
# "zlog options set", under Xvfb: F12 (the test build's freeze key) blocks the GUI thread, the
# reporter's dialog comes while it is blocked, and the GUI thread is released before the dialog
# is answered. Then, in one run, "OK" closes the dialog (the main window, free again, must not
# cover it) and "Sair" ends the program; in another, "Sair" comes first and the program's end
# waits until "OK" has closed the dialog; in a third, SIGTERM closes the open dialog and ends
# the program. Each run ends with status 0, and its log holds exactly one report, the freeze:
# the program's own memory is not reported as leaked. A screenshot of the dialog is kept.
#
# Usage: e2e_freeze.sh EXECUTABLE DRIVER ZLOG SOURCE_DIR OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
. "$here/xvfb_session.sh"
# shellcheck source=especificacoes_session.sh
. "$here/especificacoes_session.sh"
zlog=$3
top=$4
out=$5
work=$(mktemp -d)
trap 'stop_especificacoes; rm -rf "$work"' EXIT
mkdir -p "$out"

# The copy carries its driver beside it, as the program is installed.
cp "$1" "$work/especificacoes"
cp "$2" "$work/"
"$zlog" options set "$work/especificacoes" FreezeDetection=true FreezeSeconds=1 Byte14=0x13 \
  "LogLocation=$work/log"
options=$("$zlog" options show "$work/especificacoes")
for line in FreezeDetection=true FreezeSeconds=1 Byte14=0x13; do
  grep -qxF "$line" <<<"$options" || { echo "zlog did not set $line" >&2; exit 1; }
done

printed() { grep -qx "$1" "$run/out.txt"; }

# answer_dialog ID: clicks "OK" at the dialog's bottom right; fails unless the dialog closes.
answer_dialog() {
  local size
  size=$(window_size "$1")
  window_origin "$1"
  xdotool mousemove $((win_x + ${size%x*} - 45)) $((win_y + ${size#*x} - 18)) sleep 0.3 click 1
  if ! wait_for "the dialog to close" reporter_dialog_gone; then
    screenshot "$out/freeze-not-closed.png"
    echo "the dialog stayed open after a click on OK (see $out/freeze-not-closed.png)" >&2
    exit 1
  fi
}

# freeze_once ENDING: one run of the program, frozen once, ended by "sair" (after the dialog),
# "sair-first" (before the dialog is answered) or "sigterm" (while the dialog is open).
freeze_once() {
  run=$work/$1
  mkdir -p "$run"
  private_user_folders "$run"
  # The log folder must exist, or the reporter writes to its fallback in the state folder.
  rm -rf "$work/log"
  mkdir -p "$work/log"
  export FREEZING_RELEASE_FILE=$run/release
  start_especificacoes "$work/especificacoes" "$top" "$run" >"$run/out.txt"
  # The keyboard goes to the window under the pointer (no window manager).
  xdotool mousemove $((win_x + 500)) $((win_y + 300)) sleep 0.3 key F12
  wait_for "the GUI thread to block" printed frozen
  wait_for "the freeze dialog" reporter_dialog_shown
  dialog=$(reporter_dialog)
  wait_for "the dialog to settle" window_is_steady "$dialog"
  screenshot "$out/freeze-especificacoes.png"
  ! printed unblocked || { echo "the GUI thread was free before the dialog came" >&2; exit 1; }
  # Released before the dialog is answered: the watcher counts no second period afterwards.
  touch "$FREEZING_RELEASE_FILE"
  wait_for "the GUI thread to go on" printed unblocked

  if [ "$1" = sair-first ]; then
    # The program is closed while the report is still open: its end waits for the report.
    click $((868 + 70)) $((11 + 18))
    wait_for "the main window to close" eval '! window_is_viewable "$window"'
    reporter_dialog_shown || { echo "the dialog went with the main window" >&2; exit 1; }
    answer_dialog "$dialog"
    wait_for "the program to end" program_ended
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || { echo "the program ended with status $status" >&2; exit 1; }
  elif [ "$1" = sigterm ]; then
    kill -TERM "$app_pid"
    wait_for "the program to end after SIGTERM" program_ended
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || { echo "the program ended with status $status" >&2; exit 1; }
    reporter_dialog_gone || { echo "the dialog is left after SIGTERM" >&2; exit 1; }
  else
    answer_dialog "$dialog"
    window_origin "$window"
    stop_with_sair
  fi
  xvfb_stop

  local log=$work/log/especificacoes.elf entries report
  [ -f "$log" ] || { echo "no log was written" >&2; exit 1; }
  entries=$("$zlog" log count "$log")
  report=$("$zlog" log show "$log")
  if [ "$entries" != 1 ] || ! grep -q EFrozenApplication <<<"$report" ||
    grep -q EMemoryLeak <<<"$report"; then
    echo "$entries reports after the run ended by $1, expected one freeze and no leaks:" >&2
    echo "$report" >&2
    exit 1
  fi
}

freeze_once sair
freeze_once sair-first
freeze_once sigterm
echo "one freeze report and no leaks in each run; screenshot: $out/freeze-especificacoes.png"
