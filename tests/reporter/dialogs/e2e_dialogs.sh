#!/usr/bin/env bash
# End to end under Xvfb, driven by xdotool: a program whose GUI thread cannot answer meets an
# error; the reporter's detailed dialog appears, is expanded and collapsed, asked to copy the
# report and closed, and the program goes on with the report on its clipboard. A second run
# reports from the GUI thread itself: its window keeps painting meanwhile and a click into it
# is dropped. Then the compact dialog (its e-mail rule), the detailed dialog with its own
# caption, the request dialog, the message box and the progress dialog are shown with the
# default texts and driven. The program's event handlers then take part: the custom button's
# handler closes the dialog, the terminate action's handler has the dialog shown again, and
# the steps typed into the request dialog reach the log. Last, under a window manager on two
# monitors, the program's window, minimised while its GUI thread is blocked, comes back when
# the error is reported, the dialog comes on the monitor of the program's active window, and
# a window the program opens while the dialog is shown stays below the dialog. Screenshots of
# every dialog are kept.
#
# Usage: e2e_dialogs.sh PROBE SOURCE_DIR OUTPUT_DIR SHOWCASE ZLOG
set -euo pipefail
probe=$1
top=$2
out=$3
showcase=$4
zlog=$5
# shellcheck source=../../app/xvfb_session.sh
. "$top/tests/app/xvfb_session.sh"
work=$(mktemp -d)
app_pid=
wm_pid=
trap 'stop_app; stop_pid "$wm_pid"; xvfb_stop; rm -rf "$work"' EXIT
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

# answer_request ID TEXT: TEXT typed into the request dialog, then its OK button.
answer_request() {
  type_in "$1" "$2"
  client_size "$1"
  click_in "$1" $((cw - 10 - 37)) $((ch - 6 - 11))
}

show request 'Request'
screenshot "$out/request.png"
answer_request "$shown" 'abri o menu'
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

# --- The application's events, through the pipeline and the dialog helper.
# run_probe SCENARIO [ARGS...]: starts the probe with a log folder of its own (so that its
# error is no duplicate of an earlier run's) and waits until its detailed dialog has settled;
# sets dialog, cw and ch.
run_probe() {
  mkdir -p "$work/$1"
  ZL_PROBE_LOG_DIR=$work/$1 "$probe" "$@" >"$work/probe.out" 2>&1 &
  app_pid=$!
  wait_for "the $1 dialog" has_dialog
  dialog=$(dialog_window)
  wait_for "the $1 dialog to settle" window_is_steady "$dialog"
  client_size "$dialog"
}
# click_first_button: a click on the button at the left end of the dialog's button row.
click_first_button() { click_in "$dialog" 25 $(($(button_top) + 12)); }

# The custom button's handler keeps the dialog at the first click and closes it at the
# second; the second click reaching the dialog shows that it stayed.
run_probe custom-button
screenshot "$out/detailed-custom-button.png"
click_first_button
wait_for "the first click's event" probe_says '^custom button 1$'
click_first_button
wait_for "the second click's event" probe_says '^custom button 2$'
wait_for "the dialog to close" has_no_dialog
wait_for "the program to go on" probe_says "went on"
wait "$app_pid"
app_pid=

# The action event cancels the first choice of "Terminate": the dialog is shown again, and
# the second choice ends the program with exit code 1.
run_probe terminate
# A dialog is told by its helper's process: a new helper may get the old window's id.
dialog_helper() { xdotool getwindowpid "$(dialog_window)" 2>/dev/null; }
first_helper=$(dialog_helper)
click_first_button
wait_for "the action event" probe_says '^terminate chosen 1$'
dialog_again() { [ -n "$(dialog_helper)" ] && [ "$(dialog_helper)" != "$first_helper" ]; }
wait_for "the dialog to be shown again" dialog_again
dialog=$(dialog_window)
wait_for "the dialog to settle again" window_is_steady "$dialog"
click_first_button
status=0
wait "$app_pid" || status=$?
app_pid=
cat "$work/probe.out"
probe_says '^terminate chosen 2$' || { echo "the second choice ran no action event" >&2; exit 1; }
[ "$status" = 1 ] || { echo "the program ended with status $status, not 1" >&2; exit 1; }

# After the detailed dialog the request dialog asks for the steps; they reach the log.
run_probe reproduce
click_in "$dialog" $((cw / 2)) $(($(button_top) + 12))   # OK
wait_for "the request dialog" has_window 'Request'
request=$(window_named 'Request')
wait_for "the request dialog to settle" window_is_steady "$request"
answer_request "$request" 'abri o menu Incluir e salvei'
wait_for "the program to go on" probe_says "went on"
wait "$app_pid"
app_pid=
logged=$("$zlog" log show "$work/reproduce/dialog_probe.elf")
grep -q '^  8.1 : abri o menu Incluir e salvei' <<<"$logged" ||
  { echo "the steps did not reach the log" >&2; exit 1; }

# --- Under a window manager, on two monitors side by side: a fresh X server that wide.
xvfb_stop
xvfb_start 2560x900
xrandr --setmonitor left 1280/338x900/238+0+0 screen >/dev/null
xrandr --setmonitor right 1280/338x900/238+1280+0 none >/dev/null
openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
has_window_manager() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for "the window manager" has_window_manager
# start_on_request LEFT: starts the probe with its window's left edge at LEFT, reporting when
# told by go (a line into its standard input); waits for its window, sets probe_window. A log
# and placement folder of its own: the program starts as on a fresh machine.
start_on_request() {
  rm -f "$work/go"
  mkfifo "$work/go"
  ZL_PROBE_LOG_DIR=$work/wm XDG_CONFIG_HOME=$work/wm "$probe" on-request 0 "$1" \
    <"$work/go" >"$work/probe.out" 2>&1 &
  app_pid=$!
  exec 7>"$work/go"
  wait_for "the probe's window" has_window 'Probe window'
  probe_window=$(window_named 'Probe window')
}
go() {
  echo go >&7
  exec 7>&-
}
# The minimised window of a program whose GUI thread is blocked is brought back through the
# window manager when the error is reported after the window manager has minimised it.
start_on_request 0
# minimised ID: asks for the window to be minimised, again while it is not hidden yet.
minimised() {
  xdotool windowminimize "$1"
  sleep 0.3
  ! window_is_viewable "$1"
}
wait_for "the probe's window to be minimised" minimised "$probe_window"
go
wait_for "the detailed dialog" has_dialog
wait_for "the probe's window to come back" window_is_viewable "$probe_window"
screenshot "$out/window-manager-restored.png"
key_in "$(dialog_window)" Return   # OK
wait_for "the program to go on" probe_says "went on"
wait "$app_pid"
app_pid=
# The dialog comes in the work area of the monitor that holds the program's active window,
# the right one here.
start_on_request 1500
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }
wait_for "the probe's window to be active" is_active "$probe_window"
go
wait_for "the detailed dialog" has_dialog
dialog=$(dialog_window)
wait_for "the dialog to settle" window_is_steady "$dialog"
screenshot "$out/two-monitors.png"
window_origin "$dialog"
client_size "$dialog"
echo "dialog at $win_x,$win_y, ${cw}x${ch}"
[ "$win_x" -ge 1280 ] && [ $((win_x + cw)) -le 2560 ] ||
  { echo "the dialog is not on the monitor of the program's window" >&2; exit 1; }
key_in "$dialog" Return   # OK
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
