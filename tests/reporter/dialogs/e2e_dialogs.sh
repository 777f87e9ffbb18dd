#!/usr/bin/env bash
# End to end under Xvfb, driven by xdotool: a program whose GUI thread cannot answer meets an
# error; the reporter's detailed dialog appears, is expanded and collapsed, asked to copy the
# report and closed, and the program goes on with the report on its clipboard. A second run
# reports from the GUI thread itself: its window keeps painting meanwhile and a click into it
# is dropped. Then the compact dialog (its e-mail rule), the detailed dialog with its own
# caption, the request dialog, the message box and the progress dialog are shown with the
# default texts and driven. Last, under a window manager, the program's window, minimised
# while its GUI thread is blocked, comes back when the error is reported, and a window the
# program opens while the dialog is shown stays below the dialog. Screenshots of every dialog
# are kept.
#
# Usage: e2e_dialogs.sh PROBE SOURCE_DIR OUTPUT_DIR SHOWCASE
set -euo pipefail
probe=$1
top=$2
out=$3
showcase=$4
# shellcheck source=../../app/xvfb_session.sh
. "$top/tests/app/xvfb_session.sh"
work=$(mktemp -d)
app_pid=
wm_pid=
stop_wm() {
  if [ -n "$wm_pid" ]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
}
trap 'stop_app; stop_wm; xvfb_stop; rm -rf "$work"' EXIT
mkdir -p "$out"
xvfb_start
export ZL_PROBE_LOG_DIR=$work
export XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORM

# window_named TITLE: the visible window with that title, if any.
window_named() {
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1
}
dialog_window() { window_named 'Error occurred'; }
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

# --- The other dialogs with the default texts.
# show KIND TITLE: starts the showcase of KIND and waits until its window TITLE has settled;
# sets shown to the window.
show() {
  "$showcase" "$1" >"$work/showcase.out" 2>&1 &
  app_pid=$!
  wait_for "the $1 dialog" has_window "$2"
  shown=$(window_named "$2")
  wait_for "the $1 dialog to settle" window_is_steady "$shown"
}
has_window() { [ -n "$(window_named "$1")" ]; }
has_no_window() { [ -z "$(window_named "$1")" ]; }
showcase_says() { grep -q "$1" "$work/showcase.out"; }
# key_in ID KEYS...: keys pressed in the window, which gets the keyboard focus first (there
# is no window manager to give it).
key_in() {
  local id=$1
  shift
  xdotool windowfocus --sync "$id"
  xdotool key "$@"
}
# type_in ID TEXT: the text typed into the window.
type_in() {
  xdotool windowfocus --sync "$1"
  xdotool type "$2"
}

show compact 'Error occurred'
screenshot "$out/compact.png"
# The focus is on "Send Error Report"; the e-mail field comes before it.
key_in "$shown" shift+Tab
type_in "$shown" 'ana@lab'
key_in "$shown" Return
wait_for "the invalid e-mail message" has_window 'Error.'
screenshot "$out/compact-invalid-email.png"
key_in "$(window_named 'Error.')" Return
wait_for "the message to close" has_no_window 'Error.'
key_in "$shown" ctrl+a
type_in "$shown" 'ana@lab.example'
key_in "$shown" Return
wait_for "the compact dialog's answer" showcase_says "^mode 0 send 1 email 'ana@lab.example'"
wait "$app_pid"
app_pid=

show detailed-caption 'Error occurred'
screenshot "$out/detailed-custom-caption.png"
key_in "$shown" Return
wait_for "the detailed dialog's answer" showcase_says '^mode 0'
wait "$app_pid"
app_pid=

show request 'Request'
screenshot "$out/request.png"
type_in "$shown" 'abri o menu'
client_size "$shown"
click_in "$shown" $((cw - 10 - 37)) $((ch - 6 - 11))   # OK
wait_for "the request dialog's answer" showcase_says "steps 'abri o menu'"
wait "$app_pid"
app_pid=

show message 'Error occurred'
screenshot "$out/message-box.png"
key_in "$shown" Return
wait_for "the message box's answer" showcase_says '^mode 0'
wait "$app_pid"
app_pid=

show progress 'Send.'
screenshot "$out/send-progress.png"
stop_app
wait_for "the progress dialog to end with the reporter" has_no_window 'Send.'

# --- Under a window manager: the minimised window of a program whose GUI thread is blocked
# is brought back through the window manager when the error is reported.
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
has_window_manager() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for "the window manager" has_window_manager
# A log and placement folder of its own: the program starts as on a fresh machine.
ZL_PROBE_LOG_DIR=$work/wm XDG_CONFIG_HOME=$work/wm "$probe" blocked 5000 >"$work/probe.out" 2>&1 &
app_pid=$!
wait_for "the probe's window" has_window 'Probe window'
probe_window=$(window_named 'Probe window')
xdotool windowminimize --sync "$probe_window"
is_hidden() { ! window_is_viewable "$1"; }
wait_for "the probe's window to be minimised" is_hidden "$probe_window"
wait_for "the detailed dialog" has_dialog
wait_for "the probe's window to come back" window_is_viewable "$probe_window"
screenshot "$out/window-manager-restored.png"
key_in "$(dialog_window)" Return   # OK
wait_for "the program to go on" probe_says "went on"
wait "$app_pid"
app_pid=
# A window the program opens while the dialog is shown does not stay above the dialog.
"$probe" late-window >"$work/probe.out" 2>&1 &
app_pid=$!
wait_for "the detailed dialog" has_dialog
wait_for "the late window" has_window 'Late window'
late_window=$(window_named 'Late window')
# stacking_index ID: the window's place in the window manager's stacking order, bottom 0.
stacking_index() {
  local index=0 window
  for window in $(xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //' | tr -d ','); do
    if [ $((window)) -eq "$1" ]; then
      echo "$index"
      return
    fi
    index=$((index + 1))
  done
}
dialog_above_late_window() {
  local dialog_at late_at
  dialog_at=$(stacking_index "$(dialog_window)")
  late_at=$(stacking_index "$late_window")
  [ -n "$dialog_at" ] && [ -n "$late_at" ] && [ "$dialog_at" -gt "$late_at" ]
}
wait_for "the dialog to come above the late window" dialog_above_late_window
screenshot "$out/dialog-above-late-window.png"
dialog_above_late_window || { echo "the late window covered the dialog" >&2; exit 1; }
key_in "$(dialog_window)" Return   # OK
wait_for "the program to go on" probe_says "went on"
wait "$app_pid"
app_pid=
echo "e2e dialogs passed"
