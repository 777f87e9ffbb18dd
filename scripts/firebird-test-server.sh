#!/usr/bin/env bash
# Starts and stops a private Firebird 3.0 server on 127.0.0.1 for the tests, by pid (no
# systemd). Everything it uses lives in its own folder: configuration, security database,
# lock folder, pid files and the port it listens on. It never touches, reuses or stops a
# server of the machine (such as one of scripts/firebird-server.sh on port 3050), and two runs
# with different folders do not meet.
#
# Usage: scripts/firebird-test-server.sh start|stop|status FOLDER
#   start   makes FOLDER, picks a free port (written to FOLDER/port), gives SYSDBA the password
#           "plumbfern" in the folder's own security database, starts fbguard as user firebird
#           and waits until the server answers. Does nothing when the server of FOLDER is
#           still running.
#   stop    stops the server of FOLDER (SIGTERM to fbguard, which stops the server).
#   status  exit 0 when the server of FOLDER is running.
# Needs root (or password-less sudo).
set -euo pipefail

password=plumbfern
system_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
system_security=/var/lib/firebird/3.0/system/security3.fdb

if [ $# -ne 2 ]; then
  echo "usage: $0 start|stop|status FOLDER" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  exec sudo -n "$0" "$@"
fi
mkdir -p "$2"
folder=$(cd "$2" && pwd)
root=$folder/root
lock=$folder/lock
pidfile=$folder/fbguard.pid
server_pidfile=$folder/firebird.pid
security=$folder/security3.fdb
# shellcheck source=scripts/firebird-control.sh
source "$(dirname "$0")/firebird-control.sh"

# A port nobody listens on, from a range away from Firebird's own 3050, starting at a place
# that depends on the folder so that runs of different folders rarely even try the same one.
free_port() {
  local start port
  start=$((31000 + $(cksum <<<"$folder" | cut -d' ' -f1) % 2000))
  for ((port = start; port < start + 200; port++)); do
    if ! port_open "$port"; then
      echo "$port"
      return 0
    fi
  done
  echo "$0: no free port from $start on" >&2
  return 1
}

# The server's root folder: the installed one, with the folder's own configuration.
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

start() {
  if running; then
    echo "firebird server already running on port $(cat "$folder/port") (fbguard pid $(cat "$pidfile"))"
    return 0
  fi
  local port
  port=$(free_port)
  make_root "$port"
  install -d -o firebird -g firebird -m 0770 "$lock"
  install -o firebird -g firebird -m 0660 "$system_security" "$security"
  chown firebird:firebird "$folder"
  set_password
  echo "$port" >"$folder/port"
  setpriv --reuid=firebird --regid=firebird --init-groups \
    env FIREBIRD="$root" FIREBIRD_LOCK="$lock" \
    /usr/sbin/fbguard -forever -pidfile "$server_pidfile" </dev/null >/dev/null 2>&1 &
  echo $! >"$pidfile"
  if ! wait_for 300 port_open "$port"; then
    echo "$0: the server did not start listening on 127.0.0.1:$port within 30 s" >&2
    stop
    exit 1
  fi
  echo "firebird server started on port $port (fbguard pid $(cat "$pidfile"), folder $folder)"
}

case "$1" in
  start) start ;;
  stop) stop ;;
  status) running ;;
  *)
    echo "usage: $0 start|stop|status FOLDER" >&2
    exit 2
    ;;
esac
