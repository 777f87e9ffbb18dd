# Shell helpers of the end-to-end tests: the real program on a fresh demo database under a
# private Xvfb display. Source after xvfb_session.sh.

main_title='Tabela de Especificações para Controle de Qualidade'

# main_window_shown: sets window to the program's main window once it is viewable. Fails the
# script at once when the program shows another window instead, such as an error box.
main_window_shown() {
  window=$(xdotool search --name "^${main_title}\$" 2>/dev/null | head -1)
  if [ -n "$window" ] && window_is_viewable "$window"; then
    return 0
  fi
  local other
  for other in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    local name
    name=$(xdotool getwindowname "$other" 2>/dev/null || true)
    if [ -n "$name" ] && [ "$name" != "$main_title" ]; then
      echo "the program shows the window '$name' instead of its main window" >&2
      exit 1
    fi
  done
  return 1
}

# private_user_folders WORK_DIR: the program's per-user folders (the reporter's log and its
# placement file) go to WORK_DIR/state and WORK_DIR/config, and it runs on the X display.
private_user_folders() {
  export XDG_STATE_HOME=$1/state XDG_CONFIG_HOME=$1/config
  unset QT_QPA_PLATFORM
}

# start_especificacoes EXECUTABLE SOURCE_DIR WORK_DIR [ARGUMENT...]: creates the demo database
# in WORK_DIR (unless E2E_DATABASE names the database to use), starts Xvfb and the program, and
# waits until its main window is shown and has finished painting. Sets app_pid, window, win_x
# and win_y; the window is in WORK_DIR/screen.png.
start_especificacoes() {
  local exe=$1 top=$2 work=$3 database=${E2E_DATABASE:-}
  shift 3
  mkdir -p "$work/lock"
  if [ -z "$database" ]; then
    database=$work/demo.fdb
    bash "$top/scripts/create-demo-db.sh" "$database" >/dev/null
  fi
  xvfb_start
  ESPECIFICACOES_DATABASE=$database FIREBIRD_LOCK=$work/lock "$exe" "$@" &
  app_pid=$!
  wait_for "the main window" main_window_shown
  wait_for "the main window to finish painting" window_is_steady "$window"
  window_origin "$window"
  screenshot "$work/screen.png"
}

# click X Y: a left click at (X, Y) of the program's window. The pointer rests there a moment
# first, so the window has taken note of it before the button goes down.
click() {
  xdotool mousemove $((win_x + $1)) $((win_y + $2)) sleep 0.3 click 1
}

# act WHAT COMMAND...: runs the action, waits until the program's window has changed and
# settled, and takes a screenshot into WORK_DIR/screen.png (the script's $work).
act() {
  local what=$1 before
  shift
  before=$(window_pictures "$window")
  "$@"
  wait_for_update "$what" "$window" "$before"
  screenshot "$work/screen.png"
}

# program_ended: true once the program under test has ended.
program_ended() {
  ! kill -0 "$app_pid" 2>/dev/null
}

# stop_with_sair: clicks "Sair" and waits for the program; fails unless it ends with status 0.
stop_with_sair() {
  click $((868 + 70)) $((11 + 18))
  wait_for "the program to end after Sair" program_ended
  local status=0
  wait "$app_pid" || status=$?
  app_pid=
  if [ "$status" -ne 0 ]; then
    echo "the program ended with status $status" >&2
    return 1
  fi
}

# stop_especificacoes: ends whatever is still running (for an EXIT trap).
stop_especificacoes() {
  if [ -n "${app_pid:-}" ]; then
    kill "$app_pid" 2>/dev/null || true
    # The database engine in the process may hold SIGTERM up; a program still there after a
    # few seconds is killed.
    local tries=0
    while kill -0 "$app_pid" 2>/dev/null && [ "$tries" -lt 50 ]; do
      sleep 0.1
      tries=$((tries + 1))
    done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  xvfb_stop
}
