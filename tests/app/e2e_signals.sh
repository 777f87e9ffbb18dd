#!/usr/bin/env bash
# End-to-end run under Xvfb: SIGTERM, SIGINT and SIGHUP, each sent while the reporter's dialog
# shows an error that the GUI thread waits on (the product lookup failing when the window is
# first activated, its table gone), end the program as "Sair" does: the dialog closes as by
# its close button, the error is logged once, and the program ends with status 0 and leaves
# no dialog behind.
#
# Usage: e2e_signals.sh EXECUTABLE ZLOG SOURCE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
. "$here/xvfb_session.sh"
# shellcheck source=especificacoes_session.sh
. "$here/especificacoes_session.sh"
exe=$1
zlog=$2
top=$3
work=$(mktemp -d)
trap 'stop_especificacoes; rm -rf "$work"' EXIT

for signal in TERM INT HUP; do
  run=$work/$signal
  mkdir -p "$run/lock"
  private_user_folders "$run"
  bash "$top/scripts/create-demo-db.sh" "$run/demo.fdb" >/dev/null
  echo 'DROP TABLE COMPONEN;' |
    FIREBIRD_LOCK=$run/lock ISC_USER=SYSDBA isql-fb -q -b "$run/demo.fdb" >/dev/null
  xvfb_start
  ESPECIFICACOES_DATABASE=$run/demo.fdb FIREBIRD_LOCK=$run/lock "$exe" TA-101 &
  app_pid=$!
  wait_for "the error dialog" reporter_dialog_shown
  wait_for "the dialog to settle" window_is_steady "$(reporter_dialog)"
  kill -s "$signal" "$app_pid"
  wait_for "the program to end after SIG$signal" program_ended
  status=0
  wait "$app_pid" || status=$?
  app_pid=
  [ "$status" -eq 0 ] || { echo "the program ended with status $status after SIG$signal" >&2; exit 1; }
  reporter_dialog_gone || { echo "a dialog is left after SIG$signal" >&2; exit 1; }
  entries=$("$zlog" log count "$run/state/ZentraLog/especificacoes.elf")
  [ "$entries" = 1 ] || { echo "$entries log entries after SIG$signal, not one" >&2; exit 1; }
  xvfb_stop
done
echo "SIGTERM, SIGINT and SIGHUP each closed the dialog and ended the program"
