# Shell helpers of the end-to-end tests: a private Xvfb display and screenshots of it.
# Source this file; call xvfb_start first. Everything started here is stopped by pid.

# Starts Xvfb on a display number it picks itself (free even when other tests start their own
# at the same time) and exports DISPLAY once the server is ready.
xvfb_start() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  # The number is written once the server accepts clients.
  until [ -s "$number_file" ]; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null; then
      echo "Xvfb did not start" >&2
      rm -f "$number_file"
      return 1
    fi
    sleep 0.1
  done
  export DISPLAY=":$(head -1 "$number_file")"
  rm -f "$number_file"
}

xvfb_stop() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}

# screenshot FILE: the whole screen as PNG.
screenshot() {
  import -window root "$1"
}

# pixel FILE X Y: the colour at (X, Y) as "srgb(r,g,b)".
pixel() {
  /usr/bin/convert "$1" -format "%[pixel:p{$2,$3}]" info:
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

# shows_colour FILE WxH+X+Y HEX: takes a screenshot into FILE; true when the area holds HEX.
shows_colour() {
  screenshot "$1" && has_colour "$1" "$2" "$3"
}

# lacks_colour FILE WxH+X+Y HEX: takes a screenshot into FILE; true when the area lacks HEX.
lacks_colour() {
  screenshot "$1" && ! has_colour "$1" "$2" "$3"
}

# shows_pixel FILE X Y COLOUR: takes a screenshot into FILE; true when (X, Y) is COLOUR.
shows_pixel() {
  screenshot "$1" && [ "$(pixel "$1" "$2" "$3")" = "$4" ]
}

# wait_for WHAT COMMAND...: runs COMMAND until it succeeds. Fails when the program under test
# ($app_pid, when set) ends first.
wait_for() {
  local what=$1
  shift
  until "$@"; do
    if [ -n "${app_pid:-}" ] && ! kill -0 "$app_pid" 2>/dev/null; then
      echo "the program ended while waiting for $what" >&2
      return 1
    fi
    sleep 0.2
  done
}
