#!/usr/bin/env bash
# End to end under Xvfb, driven by xdotool: a program whose GUI thread cannot answer meets an
# error; the reporter's detailed dialog appears, is expanded and collapsed, asked to copy the
# report and closed, and the program goes on with the report on its clipboard. A second run
# reports from the GUI thread itself: its window keeps painting meanwhile and a click into it
# is dropped. Screenshots of the dialog are kept.
#
# Usage: e2e_dialogs.sh PROBE SOURCE_DIR OUTPUT_DIR
set -euo pipefail
probe=$1
top=$2
out=$3
# shellcheck source=../../app/xvfb_session.sh
. "$top/tests/app/xvfb_session.sh"
work=$(mktemp -d)
app_pid=
stop_probe() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  app_pid=
}
trap 'stop_probe; xvfb_stop; rm -rf "$work"' EXIT
mkdir -p "$out"
xvfb_start
export ZL_PROBE_LOG_DIR=$work
export XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM

dialog_window() {
  xdotool search --onlyvisible --name '^Error occurred$' 2>/dev/null | head -1
}
has_dialog() { [ -n "$(dialog_window)" ]; }
has_no_dialog() { [ -z "$(dialog_window)" ]; }
probe_says() { grep -q "$1" "$work/probe.out"; }

# client_size ID: sets cw and ch to the window's size.
client_size() {
  local size
  size=$(window_size "$1")
  cw=${size%x*}
  ch=${size#*x}
}

# click_in ID X Y: a click at X,Y inside the window.
click_in() {
  window_origin "$1"
  xdotool mousemove $((win_x + $2)) $((win_y + $3)) click 1
}

# The check-box area: the copy choice only, 20 pixels; the buttons are 25 high, 32 above it.
button_top() { echo $((ch - 20 - 32)); }

# --- A worker reports while the GUI thread waits for it.
"$probe" blocked >"$work/probe.out" 2>&1 &
app_pid=$!
wait_for "the detailed dialog" has_dialog
dialog=$(dialog_window)
wait_for "the dialog to settle" window_is_steady "$dialog"
screenshot "$out/detailed-collapsed.png"
client_size "$dialog"
collapsed="${cw}x${ch}"
echo "collapsed dialog $collapsed"

before=$(window_pictures "$dialog")
click_in "$dialog" $((cw - 15)) $(($(button_top) + 12))   # Details >>
wait_for "the expanded dialog" window_differs "$dialog" "$before"
wait_for "the expanded dialog to settle" window_is_steady "$dialog"
screenshot "$out/detailed-expanded.png"
client_size "$dialog"
echo "expanded dialog ${cw}x${ch}"
[ "${cw}x${ch}" != "$collapsed" ] || { echo "Details did not expand the dialog" >&2; exit 1; }

# tab_click I: a click on tab I of the expanded dialog (the tabs share the tab bar's width).
tab_click() {
  click_in "$dialog" $((4 + (cw - 8) * (2 * $1 + 1) / 12)) $((52 + 12))
}
pages=(general callstack modules processes assembler cpu)
for tab in 1 2 3 4 5 0; do
  before=$(window_pictures "$dialog")
  tab_click "$tab"
  wait_for "the ${pages[$tab]} page" window_differs "$dialog" "$before"
  wait_for "the ${pages[$tab]} page to settle" window_is_steady "$dialog"
  screenshot "$out/detailed-page-${pages[$tab]}.png"
  if [ "$tab" = 1 ]; then
    # The exception thread's header is the list's first row: a click on its sign collapses
    # the thread's rows, a second one brings them back (the header stays selected).
    before=$(window_pictures "$dialog")
    click_in "$dialog" 16 124
    wait_for "the collapsed thread" window_differs "$dialog" "$before"
    wait_for "the collapsed thread to settle" window_is_steady "$dialog"
    screenshot "$out/detailed-callstack-collapsed.png"
    collapsed_rows=$(window_pictures "$dialog")
    click_in "$dialog" 16 124
    wait_for "the expanded thread" window_differs "$dialog" "$collapsed_rows"
    wait_for "the expanded thread to settle" window_is_steady "$dialog"
  fi
done

before=$(window_pictures "$dialog")
click_in "$dialog" $((cw - 15)) $(($(button_top) + 12))   # << Details
wait_for "the collapsed dialog" window_differs "$dialog" "$before"
wait_for "the collapsed dialog to settle" window_is_steady "$dialog"
client_size "$dialog"
[ "${cw}x${ch}" = "$collapsed" ] || { echo "Details did not collapse the dialog" >&2; exit 1; }

before=$(window_pictures "$dialog")
click_in "$dialog" $((cw - 12)) $(($(button_top) + 34 + 8))   # Copy to Clipboard
wait_for "the copy box to be checked" window_differs "$dialog" "$before"
screenshot "$out/detailed-copy-checked.png"
click_in "$dialog" $((cw / 2)) $(($(button_top) + 12))   # OK
wait_for "the dialog to close" has_no_dialog
wait_for "the program to go on" probe_says "went on"
cat "$work/probe.out"
grep -Eq '^clipboard [1-9][0-9]*$' "$work/probe.out" ||
  { echo "the report did not reach the clipboard" >&2; exit 1; }
wait "$app_pid"
app_pid=

# --- The GUI thread reports from a slot and waits in the reporter.
"$probe" gui >"$work/probe.out" 2>&1 &
app_pid=$!
wait_for "the detailed dialog" has_dialog
dialog=$(dialog_window)
wait_for "the dialog to settle" window_is_steady "$dialog"
probe_window=$(xdotool search --onlyvisible --name '^Probe window$' | head -1)
click_in "$probe_window" 20 20
sleep 0.5
client_size "$dialog"
click_in "$dialog" $((cw / 2)) $(($(button_top) + 12))   # OK
wait_for "the program to go on" probe_says "went on"
cat "$work/probe.out"
grep -Eq '^ticks while waiting [1-9][0-9]*$' "$work/probe.out" ||
  { echo "the window did not paint while the GUI thread waited" >&2; exit 1; }
grep -q '^clicks 0$' "$work/probe.out" ||
  { echo "a click reached the window while the dialog was shown" >&2; exit 1; }
wait "$app_pid"
app_pid=
echo "e2e dialogs passed"
