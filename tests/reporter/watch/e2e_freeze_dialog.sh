#!/usr/bin/env bash
# End to end under Xvfb: the freeze probe blocks its GUI thread, with a freeze limit of 1 s,
# until this script releases it; the reporter's dialog appears while the GUI thread is still
# blocked (the dialog helper draws it). Once the GUI thread is free again (a click any
# earlier would let the watcher count a second period), a click on the dialog's OK button
# closes it and the program ends normally with the freeze in its log. A screenshot of the
# dialog is kept.
#
# Usage: e2e_freeze_dialog.sh PROBE ZLOG SOURCE_DIR OUTPUT_DIR
set -euo pipefail
probe=$1
zlog=$2
top=$3
out=$4
# shellcheck source=../../app/xvfb_session.sh
. "$top/tests/app/xvfb_session.sh"
work=$(mktemp -d)
app_pid=
trap 'stop_app; xvfb_stop; rm -rf "$work"' EXIT
mkdir -p "$out"
xvfb_start
export ZL_PROBE_LOG_DIR=$work
export XDG_CONFIG_HOME=$work/config
export ZL_PROBE_RELEASE_FILE=$work/release
unset QT_QPA_PLATFORM

probe_ended() { ! kill -0 "$app_pid" 2>/dev/null; }
gui_thread_free() { grep -q unblocked "$work/probe.out"; }

"$probe" 120000 >"$work/probe.out" 2>&1 &
app_pid=$!
wait_for "the freeze dialog" reporter_dialog_shown
dialog=$(reporter_dialog)
wait_for "the dialog to settle" window_is_steady "$dialog"
screenshot "$out/freeze-dialog.png"
if gui_thread_free; then
  echo "the dialog came only after the GUI thread was free again" >&2
  exit 1
fi
touch "$work/release"
wait_for "the GUI thread to go on" gui_thread_free

size=$(window_size "$dialog")
window_origin "$dialog"
xdotool mousemove $((win_x + ${size%x*} - 45)) $((win_y + ${size#*x} - 18)) click 1
wait_for "the dialog to close" reporter_dialog_gone
wait_for "the probe to end" probe_ended
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || { echo "the probe ended with status $status" >&2; exit 1; }
log=$("$zlog" log show "$work/freeze_probe.elf")
grep -q 'EFrozenApplication' <<<"$log" || { echo "no freeze in the log" >&2; exit 1; }
echo "screenshot: $out/freeze-dialog.png"
