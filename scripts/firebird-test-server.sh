#!/usr/bin/env bash
# Starts and stops a private Firebird 3.0 server on 127.0.0.1 for the tests, by pid (no
# systemd). It never touches, reuses or stops a server of the machine (such as one of
# scripts/firebird-server.sh on port 3050), and two runs with different folders do not meet.
# FOLDER (root's, anywhere) keeps the port, fbguard's pid and the path of the server's own
# folder, which the script makes under /tmp so that user firebird can reach it wherever the
# build lies: configuration, security database, lock folder and the server's pid.
#
# Usage: scripts/firebird-test-server.sh start|stop|status FOLDER
#   start   makes FOLDER, picks a free port (written to FOLDER/port), gives SYSDBA the password
#           "plumbfern" in the server's own security database, starts fbguard as user
#           firebird and waits until that server listens on the port. Does nothing when the
#           server of FOLDER is still running.
#   stop    stops the server of FOLDER (SIGTERM to fbguard, which stops the server) and
#           removes its folder under /tmp.
#   halt    stops the server of FOLDER but keeps its folder, port and security database: the
#           next start brings it back on the same port (a server that goes away and returns).
#   status  exit 0 when the server of FOLDER is running.
# Needs root (or password-less sudo).
set -euo pipefail

password=plumbfern
system_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
system_security=/var/lib/firebird/3.0/system/security3.fdb

if [ $# -ne 2 ]; then
  echo "usage: $0 start|stop|halt|status FOLDER" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  exec sudo -n "$0" "$@"
fi
if [ "$1" = start ]; then
  mkdir -p "$2"
fi
if [ ! -d "$2" ]; then
  [ "$1" = status ] && exit 1
  echo "firebird server not running (no folder $2)"
  exit 0
fi
folder=$(cd "$2" && pwd)
pidfile=$folder/fbguard.pid
workfile=$folder/work
work=$(cat "$workfile" 2>/dev/null || true)
# shellcheck source=scripts/firebird-control.sh
source "$(dirname "$0")/firebird-control.sh"

# use_work DIR: the server's own folder and the paths inside it.
use_work() {
  work=$1
  root=$work/root
  lock=$work/lock
  security=$work/security3.fdb
  server_pidfile=$work/firebird.pid
}
root= lock= security= server_pidfile=
if [ -n "$work" ]; then
  use_work "$work"
fi

# A port nobody listens on, from a range away from Firebird's own 3050 and below the ports the
# system hands out for outgoing connections, starting at a place that depends on the folder
# so that runs of different folders rarely even try the same one.
free_port() {
  local start port
  start=$((31000 + $(cksum <<<"$folder" | cut -d' ' -f1) % 1500))
  for ((port = start; port < start + 200; port++)); do
    if ! port_open "$port"; then
      echo "$port"
      return 0
    fi
  done
  echo "$0: no free port from $start on" >&2
  return 1
}

# The server's root folder: the installed one, with the folder's own configuration. Its
# security database is the folder's own, also for the embedded engine of set_password: two
# folders started at once never open the machine's security database together.
make_root() {
  local port=$1 entry
  rm -rf "$root"
  mkdir -p "$root"
  for entry in "$system_root"/*; do
    case "$(basename "$entry")" in
      firebird.conf | databases.conf) ;;
      *) ln -s "$(readlink -f "$entry")" "$root/$(basename "$entry")" ;;
    esac
  done
  cat >"$root/firebird.conf" <<CONF
UdfAccess = None
RemoteBindAddress = 127.0.0.1
RemoteServicePort = $port
RemoteAuxPort = 0
SecurityDatabase = $security
CONF
  cat >"$root/databases.conf" <<CONF
security.db = $security
{
	RemoteAccess = false
	DefaultDbCachePages = 50
}
CONF
}

# Embedded access to the folder's security database, as the server's own user.
set_password() {
  echo "CREATE OR ALTER USER SYSDBA PASSWORD '$password'; COMMIT;" |
    runuser -u firebird -- env FIREBIRD="$root" FIREBIRD_LOCK="$lock" \
      timeout 60 isql-fb -q -b -user SYSDBA "$security" >/dev/null
}

# listener_is_ours PORT: true when the server of this folder is what listens on PORT.
listener_is_ours() {
  [ -s "$server_pidfile" ] &&
    ss -ltnpH "sport = :$1" | grep -q "pid=$(cat "$server_pidfile"),"
}

# Stops fbguard, then a server that outlived it, and removes the server's folder.
stop_server() {
  stop
  if [ -n "$work" ]; then
    local server
    server=$(cat "$server_pidfile" 2>/dev/null || true)
    if [ -n "$server" ] && kill -0 "$server" 2>/dev/null; then
      kill -TERM "$server"
      wait_for 300 bash -c "! kill -0 $server 2>/dev/null" || kill -KILL "$server" 2>/dev/null || true
    fi
    case "$work" in
      /tmp/firebird-test-server.*) rm -rf "$work" ;;
    esac
  fi
  rm -f "$workfile" "$folder/port"
}

# launch PORT: starts fbguard as user firebird on the folder's configuration and waits until
# its server listens on PORT; false (with nothing left running) when it does not.
launch() {
  setpriv --reuid=firebird --regid=firebird --init-groups \
    env FIREBIRD="$root" FIREBIRD_LOCK="$lock" \
    /usr/sbin/fbguard -forever -pidfile "$server_pidfile" </dev/null >/dev/null 2>&1 &
  echo $! >"$pidfile"
  if wait_for 300 listener_is_ours "$1"; then
    echo "$1" >"$folder/port"
    echo "firebird server started on port $1 (fbguard pid $(cat "$pidfile"), folder $work)"
    return 0
  fi
  stop >/dev/null
  return 1
}

# A halted server comes back with its folder, on its port.
resume() {
  local port
  port=$(cat "$folder/port")
  if launch "$port"; then
    return 0
  fi
  echo "$0: the server did not start listening again on 127.0.0.1:$port within 30 s" >&2
  exit 1
}

start() {
  if running; then
    echo "firebird server already running on port $(cat "$folder/port") (fbguard pid $(cat "$pidfile"))"
    return 0
  fi
  if [ -n "$work" ] && [ -d "$work" ] && [ -s "$folder/port" ]; then
    resume
    return 0
  fi
  stop_server >/dev/null
  use_work "$(mktemp -d /tmp/firebird-test-server.XXXXXX)"
  echo "$work" >"$workfile"
  chown firebird:firebird "$work"
  install -d -o firebird -g firebird -m 0770 "$lock"
  install -o firebird -g firebird -m 0660 "$system_security" "$security"
  local port attempt
  # Another program may take the port between the check and the server's start: then the
  # server cannot listen, and the next free port is tried.
  for attempt in 1 2 3; do
    port=$(free_port)
    make_root "$port"
    if [ "$attempt" = 1 ]; then
      set_password
    fi
    if launch "$port"; then
      return 0
    fi
    if ! port_open "$port"; then
      break
    fi
  done
  echo "$0: the server did not start listening on 127.0.0.1:$port within 30 s" >&2
  stop_server
  exit 1
}

case "$1" in
  start) start ;;
  stop) stop_server ;;
  halt) stop ;;
  status) running ;;
  *)
    echo "usage: $0 start|stop|halt|status FOLDER" >&2
    exit 2
    ;;
esac
