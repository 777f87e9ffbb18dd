#!/usr/bin/env bash
# Starts and stops a Firebird 3.0 server on 127.0.0.1:3050 for the program, by pid (no systemd).
#
# Usage: scripts/firebird-server.sh start|stop|status
#   start   makes sure SYSDBA's password is "plumbfern" (set on security3.fdb as user firebird
#           while no server runs), fixes the ownership of the server's folders, starts fbguard
#           as user firebird and waits until the server answers. Does nothing when the server
#           this script started is still running, or when another Firebird server already
#           answers on 127.0.0.1 and accepts that password (that one is left running by stop).
#   stop    stops the server this script started (SIGTERM to fbguard, which stops the server).
#   status  says in words whether the server this script started runs (and whether another
#           program holds the port); exit 0 when it runs. Needs no root.
# start and stop need root (or password-less sudo). The pid is kept in
# /run/firebird3.0/dbx-fbguard.pid.
set -euo pipefail

password=plumbfern
rundir=/run/firebird3.0
pidfile=$rundir/dbx-fbguard.pid
server_pidfile=$rundir/firebird.pid
security=/var/lib/firebird/3.0/system/security3.fdb
# shellcheck source=scripts/firebird-control.sh
source "$(dirname "$0")/firebird-control.sh"

# status: the state in words; exit 0 when the server this script started is running. It
# needs no root: the pid file is readable by everyone and /proc tells whether the pid lives.
status() {
  local pid
  pid=$(cat "$pidfile" 2>/dev/null || true)
  if [ -n "$pid" ] && [ -d "/proc/$pid" ]; then
    echo "firebird server running on 127.0.0.1:3050 (fbguard pid $pid)"
    return 0
  fi
  if port_open 3050; then
    echo "firebird server of this script not running; another program listens on 127.0.0.1:3050"
  else
    echo "firebird server not running"
  fi
  return 1
}

if [ "${1:-}" = status ]; then
  status
  exit
fi
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    exec sudo -n "$0" "$@"
  fi
  echo "$0: ${1:-this} needs root, and this machine has no sudo: run it as root" \
    "(for instance: su -c '$0 ${1:-start}')" >&2
  exit 1
fi

# True when the server on 127.0.0.1 accepts SYSDBA with the password. The security database
# refuses remote access, but only after the login succeeded, so its error tells the two apart.
login_works() {
  local answer
  answer=$(echo "select 1 from rdb\$database;" |
    isql-fb -q -user SYSDBA -password "$password" 127.0.0.1:security.db 2>&1 || true)
  case "$answer" in
    *"user name and password are not defined"* | *"Unable to complete network request"*) return 1 ;;
    *) return 0 ;;
  esac
}

set_password() {
  # Embedded access to the security database, as the server's own user and lock folder.
  echo "CREATE OR ALTER USER SYSDBA PASSWORD '$password'; COMMIT;" |
    runuser -u firebird -- env -u FIREBIRD_LOCK isql-fb -q -b -user SYSDBA "$security" >/dev/null
}

start() {
  if running; then
    echo "firebird server already running (fbguard pid $(cat "$pidfile"))"
    return 0
  fi
  if port_open 3050; then
    if login_works; then
      echo "using the Firebird server already running on 127.0.0.1:3050"
      return 0
    fi
    echo "$0: another program listens on 127.0.0.1:3050 and refuses SYSDBA/$password" >&2
    exit 1
  fi
  install -d -o firebird -g firebird -m 0770 "$rundir" /tmp/firebird
  # Root-run embedded tools may have left files the server cannot open.
  chown -R firebird:firebird /tmp/firebird /var/log/firebird "$(dirname "$security")"
  set_password
  setpriv --reuid=firebird --regid=firebird --init-groups \
    /usr/sbin/fbguard -forever -pidfile "$server_pidfile" </dev/null >/dev/null 2>&1 &
  echo $! >"$pidfile"
  if ! wait_for 300 port_open 3050; then
    echo "$0: the server did not start listening on 127.0.0.1:3050" >&2
    stop
    exit 1
  fi
  echo "firebird server started (fbguard pid $(cat "$pidfile"))"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  *)
    echo "usage: $0 start|stop|status" >&2
    exit 2
    ;;
esac
