#!/usr/bin/env bash
# End-to-end inclusion with the real program under Xvfb, driven by xdotool: the include panel,
# the confirmation panel, the stored row, then the filter panel. Screenshots of the three
# panels are kept.
#
# Usage: e2e_include.sh EXECUTABLE SOURCE_DIR OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
. "$here/xvfb_session.sh"
# shellcheck source=especificacoes_session.sh
. "$here/especificacoes_session.sh"
top=$2
out=$3
work=$(mktemp -d)
trap 'stop_especificacoes; rm -rf "$work"' EXIT
mkdir -p "$out"
navy="#000080"

start_especificacoes "$1" "$top" "$work" TA-101

# "Incluir": the panel's navy title bar appears over the list.
panel_x=48
panel_y=64
click $((11 + 65)) $((11 + 18))
# The right end of the title bar: nothing navy lies there when the panel is closed.
title="100x5+$((win_x + panel_x + 700))+$((win_y + panel_y + 30))"
wait_for "the include panel" shows_colour "$work/screen.png" "$title" "$navy"

# A new test and its specification text, typed into their boxes.
click $((panel_x + 66 + 100)) $((panel_y + 158 + 30))
xdotool type --delay 20 'Cor aparente'
click $((panel_x + 64 + 200)) $((panel_y + 306 + 50))
xdotool type --delay 20 'Amarela, sem manchas'
memo="440x90+$((win_x + panel_x + 68))+$((win_y + panel_y + 310))"
wait_for "the typed text" shows_colour "$work/screen.png" "$memo" "$navy"
sleep 0.3
screenshot "$out/include.png"

# "Salvar": the confirmation panel with its navy "OK" over the include panel's buttons.
click $((panel_x + 712 + 80)) $((panel_y + 56 + 24))
ok_text="60x40+$((win_x + panel_x + 32 + 696 + 22))+$((win_y + panel_y + 54 + 80 + 20))"
wait_for "the confirmation panel" shows_colour "$work/screen.png" "$ok_text" "$navy"
cp "$work/screen.png" "$out/confirm.png"

# "OK": the row is stored, the panels close and the list is read again.
click $((panel_x + 32 + 696 + 52)) $((panel_y + 54 + 80 + 40))
wait_for "the panels to close" lacks_colour "$work/screen.png" "$title" "$navy"

# "Filtrar": the filter panel, preset to the current row's test.
click $((427 + 65)) $((11 + 18))
filter_title="100x5+$((win_x + 32 + 700))+$((win_y + 104 + 30))"
wait_for "the filter panel" shows_colour "$work/screen.png" "$filter_title" "$navy"
sleep 0.3
screenshot "$out/filter.png"
# Enter filters by that test and closes the panel.
xdotool key Return
wait_for "the filter to apply" lacks_colour "$work/screen.png" "$filter_title" "$navy"

stop_with_sair

# The program has ended, so the engine of this shell may open the file.
stored=$(printf 'SET HEADING OFF;\nSELECT ENSAIO || %s || ESPECIFICACAO FROM ESPECIFICACOES WHERE CODIGOESPEC = (SELECT MAX(CODIGOESPEC) FROM ESPECIFICACOES);\n' "'|'" |
  FIREBIRD_LOCK=$work/lock ISC_USER=SYSDBA isql-fb -q -ch UTF8 "$work/demo.fdb" | sed '/^$/d;s/ *$//')
if [ "$stored" != "Cor aparente|Amarela, sem manchas" ]; then
  echo "stored row: '$stored'" >&2
  exit 1
fi
echo "screenshots: $out/include.png $out/confirm.png $out/filter.png"
