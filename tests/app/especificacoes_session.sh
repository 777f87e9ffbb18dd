# Shell helpers of the end-to-end tests: the real program on a fresh demo database under a
# private Xvfb display. Source after xvfb_session.sh.

# start_especificacoes EXECUTABLE SOURCE_DIR WORK_DIR [ARGUMENT...]: creates the demo database
# in WORK_DIR, starts Xvfb and the program, and waits until the list is painted with its first
# row current. Sets app_pid, window, win_x and win_y.
start_especificacoes() {
  local exe=$1 top=$2 work=$3
  shift 3
  mkdir -p "$work/lock"
  bash "$top/scripts/create-demo-db.sh" "$work/demo.fdb" >/dev/null
  xvfb_start
  ESPECIFICACOES_DATABASE=$work/demo.fdb FIREBIRD_LOCK=$work/lock "$exe" "$@" &
  app_pid=$!
  window=$(xdotool search --sync --name 'Tabela de Especificações para Controle de Qualidade' |
    head -1)
  window_origin "$window"
  wait_for "the list" shows_pixel "$work/screen.png" $((win_x + 40)) $((win_y + 96 + 28)) \
    "srgb(48,140,198)"
}

# click X Y: a left click at (X, Y) of the program's window. The pointer rests there a moment
# first, so the window has taken note of it before the button goes down.
click() {
  xdotool mousemove $((win_x + $1)) $((win_y + $2)) sleep 0.3 click 1
}

# stop_with_sair: clicks "Sair" and waits for the program; fails unless it ends with status 0.
stop_with_sair() {
  click $((868 + 70)) $((11 + 18))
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
