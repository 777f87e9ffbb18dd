# Shared by the Firebird server scripts (sourced): waiting for a condition, probing a port on
# 127.0.0.1, and telling and stopping a server started by fbguard by its pid files. The
# sourcing script sets `pidfile` (fbguard's pid) and `server_pidfile` (the server's pid,
# written by fbguard -pidfile) before it calls running or stop.

# True when the fbguard of `pidfile` is alive.
running() {
  [ -s "$pidfile" ] && kill -0 "$(cat "$pidfile")" 2>/dev/null
}

# port_open PORT: true when something accepts connections on 127.0.0.1:PORT.
port_open() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# Waits up to $1 tenths of a second for the command in $2... to succeed.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  "$@"
}

# Stops the server of `pidfile` (SIGTERM to fbguard, which stops the server) and waits until
# both are gone, killing what outlives 30 s.
stop() {
  if ! running; then
    rm -f "$pidfile"
    echo "firebird server not running"
    return 0
  fi
  local pid
  pid=$(cat "$pidfile")
  kill -TERM "$pid"
  wait_for 300 bash -c "! kill -0 $pid 2>/dev/null" || kill -KILL "$pid" 2>/dev/null || true
  # fbguard stops its server; make sure the server is gone before the next start.
  if [ -s "$server_pidfile" ]; then
    local server
    server=$(cat "$server_pidfile")
    wait_for 300 bash -c "! kill -0 $server 2>/dev/null" || kill -KILL "$server" 2>/dev/null || true
  fi
  rm -f "$pidfile" "$server_pidfile"
  echo "firebird server stopped"
}
