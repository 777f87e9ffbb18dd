# Shell helpers of the end-to-end tests: a private Xvfb display and screenshots of it.
# Source this file; call xvfb_start first. Everything started here is stopped by pid.

# xvfb_start [WIDTHxHEIGHT]: starts Xvfb, with a screen of that size (1280x900 unless given),
# on a display number it picks itself (free even when other tests start their own at the
# same time) and exports DISPLAY once the server is ready.
xvfb_start() {
  local number_file tries=0 size=${1:-1280x900}
  number_file=$(mktemp)
  # Without -noreset the server starts over whenever its last client leaves and turns away
  # whoever connects in that moment: the first helper to look at the screen and go would race
  # the program under test.
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset \
    3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  # The number is written once the server accepts clients.
  until [ -s "$number_file" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || [ "$tries" -ge 300 ]; then
      echo "Xvfb did not start within 30 s" >&2
      rm -f "$number_file"
      return 1
    fi
    sleep 0.1
    tries=$((tries + 1))
  done
  export DISPLAY=":$(head -1 "$number_file")"
  rm -f "$number_file"
}

# stop_pid PID: ends the process PID that this shell started and waits for it; nothing for
# an empty PID.
stop_pid() {
  if [ -n "$1" ]; then
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
  xvfb_pid=
}

xvfb_stop() {
  stop_pid "${xvfb_pid:-}"
}

# screenshot FILE: the whole screen as PNG.
screenshot() {
  import -window root "$1"
}

# has_colour FILE WxH+X+Y HEX: true when the area holds at least one pixel of colour HEX.
has_colour() {
  local histogram
  histogram=$(/usr/bin/convert "$1" -crop "$2" +repage -format %c histogram:info:-)
  grep -qi "$3" <<<"$histogram"
}

# window_origin ID: sets win_x and win_y to the window's top left corner on the screen.
window_origin() {
  win_x=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {print $4}')
  win_y=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
}

# window_size ID: prints WIDTHxHEIGHT of the window.
window_size() {
  xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}

# area_is_blank FILE WxH+X+Y: true when the area holds a single colour.
area_is_blank() {
  [ "$(/usr/bin/convert "$1" -crop "$2" +repage -format %k info:)" = 1 ]
}

# window_picture ID: a digest of the window's pixels as the X server holds them now.
window_picture() {
  import -silent -window "$1" rgb:- | md5sum
}

# window_is_viewable ID: true when the window is mapped and all its parents are.
window_is_viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# window_is_steady ID: true when the window shows the same picture again within 0.6 s. A
# blinking text cursor alternates between two pictures, so the third sample may match either
# of the first two.
window_is_steady() {
  local first second
  first=$(window_picture "$1")
  sleep 0.3
  second=$(window_picture "$1")
  [ "$second" = "$first" ] && return 0
  sleep 0.3
  case "$(window_picture "$1")" in
    "$first" | "$second") return 0 ;;
  esac
  return 1
}

# window_pictures ID: the pictures the window shows at rest, one digest a line, sampled for
# 1.2 s (longer than a text cursor's blink).
window_pictures() {
  local i
  for i in 1 2 3 4 5; do
    window_picture "$1"
    [ "$i" = 5 ] || sleep 0.3
  done | sort -u
}

# window_differs ID PICTURES: true when the window shows none of PICTURES (digests, one a line).
window_differs() {
  ! grep -qxF "$(window_picture "$1")" <<<"$2"
}

# wait_for_update WHAT ID PICTURES: after an action, waits until the window shows something
# other than PICTURES (taken with window_pictures before the action) and then stays steady.
wait_for_update() {
  wait_for "$1" window_differs "$2" "$3"
  wait_for "$1 to settle" window_is_steady "$2"
}

# The longest any wait_for waits, in seconds.
E2E_WAIT_SECONDS=${E2E_WAIT_SECONDS:-60}

# wait_for WHAT COMMAND...: runs COMMAND until it succeeds, for at most E2E_WAIT_SECONDS.
# Fails when the program under test ($app_pid, when set) ends first or the time runs out.
wait_for() {
  local what=$1 end=$((SECONDS + E2E_WAIT_SECONDS))
  shift
  until "$@"; do
    if [ -n "${app_pid:-}" ] && ! kill -0 "$app_pid" 2>/dev/null; then
      echo "the program ended while waiting for $what" >&2
      return 1
    fi
    if [ "$SECONDS" -ge "$end" ]; then
      echo "gave up waiting for $what after ${E2E_WAIT_SECONDS} s" >&2
      return 1
    fi
    sleep 0.2
  done
}

# reporter_dialog: prints the id of the reporter's dialog ("Error occurred") on the screen,
# nothing when none is shown.
reporter_dialog() {
  xdotool search --onlyvisible --name '^Error occurred$' 2>/dev/null | head -1 || true
}
reporter_dialog_shown() { [ -n "$(reporter_dialog)" ]; }
reporter_dialog_gone() { [ -z "$(reporter_dialog)" ]; }

# stop_app: ends the program under test (app_pid), if one runs, and forgets it.
stop_app() {
  stop_pid "${app_pid:-}"
  app_pid=
}
