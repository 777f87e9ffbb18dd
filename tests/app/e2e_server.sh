#!/usr/bin/env bash
# End-to-end run of the real program against a private Firebird server on 127.0.0.1 that goes
# away and comes back, under Xvfb, driven by xdotool: a save with the server gone (the panel
# stays open with the typed text, the error is shown in one dialog and logged once, the
# database keeps its value), the same save once the server is back (stored, no restart), a
# save after another user changed the row (error in one dialog, then "Cancelar" shows the
# database's value), "Alterar" and "Excluir" on an empty list (nothing opens, nothing is
# stored), SIGTERM with an edit pending (stored, exit code 0), and the X server going away
# (the program ends). Screenshots of the failed saves are kept.
#
# Usage: e2e_server.sh EXECUTABLE ZLOG SOURCE_DIR OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
. "$here/xvfb_session.sh"
# shellcheck source=especificacoes_session.sh
. "$here/especificacoes_session.sh"
# shellcheck source=firebird_session.sh
. "$here/firebird_session.sh"
exe=$1
zlog=$2
top=$3
out=$4
work=$(mktemp -d)
private_user_folders "$work"
trap 'stop_especificacoes; firebird_stop; rm -rf "$work"' EXIT
mkdir -p "$out"

firebird_start "$top" "$work"

# The first row of the list, which is current when the program starts and after every re-read
# (the texts typed below keep it first); no product uses it, so "Alterar" edits it at once.
first=$(sql "SELECT FIRST 1 CODIGOESPEC FROM ESPECIFICACOES ORDER BY ENSAIO, ESPECIFICACAO;" |
  tr -d ' ')
sql "DELETE FROM ENSAIOS WHERE CODIGOESPEC = $first; COMMIT;" >/dev/null
stored() {
  sql "SELECT ESPECIFICACAO FROM ESPECIFICACOES WHERE CODIGOESPEC = $first;"
}
original=$(stored)

# error_box_shown: sets box to the window in which the error is shown (the exception
# reporter's dialog) once one other than the main window is viewable.
error_box_shown() {
  local id
  for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    if [ "$id" != "$window" ] && [ "$(window_size "$id")" != 1x1 ] &&
      [ "$(xdotool getwindowname "$id")" != "$main_title" ]; then
      box=$id
      return 0
    fi
  done
  return 1
}
# save_fails NAME: clicks "Salvar" of the alter panel, waits for the error, keeps a screenshot
# NAME.png with it over the panel, and closes with Return every box that shows the error, each
# given a second to appear. Fails unless there was exactly one: the reporter's dialog.
save_fails() {
  local boxes=0
  click $((20 + 840 + 64)) $((103 + 24 + 32))
  wait_for "the error box" error_box_shown
  wait_for "the error box to finish painting" window_is_steady "$box"
  screenshot "$out/$1.png"
  while error_box_shown; do
    boxes=$((boxes + 1))
    wait_for "the error box to finish painting" window_is_steady "$box"
    xdotool windowfocus --sync "$box" key Return
    wait_for "the error box to close" bash -c "! xwininfo -id $box 2>/dev/null | grep -q IsViewable"
    sleep 1
  done
  wait_for "the window to settle" window_is_steady "$window"
  [ "$boxes" -eq 1 ] || { echo "the failed save showed $boxes boxes, not one" >&2; exit 1; }
}
# edit_first_row TEXT: "Alterar" on the current (first) row, TEXT typed at the end of the
# specification box.
edit_first_row() {
  act "the alter panel" click $((149 + 65)) $((11 + 18))
  # The specification box of the editing area (panel at 9,52, area at 11,51, box at 64,201).
  click $((20 + 64 + 200)) $((103 + 201 + 50))
  act "the typed text" xdotool key ctrl+End type --delay 20 "$1"
}
# panel_open: true when the navy title bar of the alter or the delete panel shows.
panel_open() {
  screenshot "$work/screen.png"
  has_colour "$work/screen.png" "100x5+$((win_x + 9 + 700))+$((win_y + 52 + 20))" "#000080"
}

E2E_DATABASE=$database start_especificacoes "$exe" "$top" "$work"

# The server goes away while the user edits: the save fails and loses nothing.
edit_first_row " (A)"
firebird_halt
save_fails save-server-gone
entries=$("$zlog" log count "$XDG_STATE_HOME/ZentraLog/especificacoes.elf")
[ "$entries" = 1 ] || { echo "the failed save left $entries log entries, not one" >&2; exit 1; }
panel_open || { echo "the alter panel closed after the failed save" >&2; exit 1; }
screenshot "$out/save-server-gone-panel.png"
firebird_resume
[ "$(stored)" = "$original" ] || { echo "the failed save stored '$(stored)'" >&2; exit 1; }
# The server is back: the same "Salvar" connects again and stores the typed text.
act "the panel to close" click $((20 + 840 + 64)) $((103 + 24 + 32))
! panel_open || { echo "the alter panel stayed open after the save" >&2; exit 1; }
[ "$(stored)" = "$original (A)" ] || { echo "stored '$(stored)' after the save" >&2; exit 1; }

# Another user changes the row between fetch and save.
edit_first_row " (B)"
sql "UPDATE ESPECIFICACOES SET ESPECIFICACAO = 'Alterada por outro' WHERE CODIGOESPEC = $first; COMMIT;" >/dev/null
save_fails save-conflict
panel_open || { echo "the alter panel closed after the conflicting save" >&2; exit 1; }
# "Cancelar": the panel closes and the list shows what the database holds.
act "the panel to close" click $((20 + 840 + 64)) $((103 + 112 + 32))
screenshot "$out/conflict-cancelled.png"
[ "$(stored)" = "Alterada por outro" ] || { echo "stored '$(stored)' after the conflict" >&2; exit 1; }

# An empty list: "Filtrar", one letter that no test has, then "Alterar" and "Excluir".
act "the filter panel" click $((427 + 65)) $((11 + 18))
act "the empty list" xdotool type --delay 20 'Z'
count=$(sql "SELECT COUNT(*) FROM ESPECIFICACOES;" | tr -d ' ')
click $((149 + 65)) $((11 + 18))
click $((288 + 65)) $((11 + 18))
# Nothing is awaited: give a panel or a box the time it would take to come.
sleep 1
if panel_open || error_box_shown; then
  screenshot "$out/empty-list.png"
  echo "Alterar or Excluir did something on an empty list (see $out/empty-list.png)" >&2
  exit 1
fi
[ "$(sql "SELECT COUNT(*) FROM ESPECIFICACOES;" | tr -d ' ')" = "$count" ] ||
  { echo "a row was stored from the empty list" >&2; exit 1; }
act "the whole list" click $((427 + 65)) $((11 + 18))

# SIGTERM with an edit pending ends the program as "Sair" does: the edit is stored.
edit_first_row " (C)"
kill -TERM "$app_pid"
wait_for "the program to end after SIGTERM" program_ended
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || { echo "the program ended with status $status after SIGTERM" >&2; exit 1; }
[ "$(stored)" = "Alterada por outro (C)" ] || { echo "stored '$(stored)' after SIGTERM" >&2; exit 1; }
xvfb_stop

# The X server goes away: the program ends instead of spinning.
E2E_DATABASE=$database start_especificacoes "$exe" "$top" "$work"
xvfb_stop
wait_for "the program to end without its X server" program_ended
wait "$app_pid" || true
app_pid=
echo "screenshots: $out/save-server-gone.png $out/save-server-gone-panel.png $out/save-conflict.png $out/conflict-cancelled.png"
