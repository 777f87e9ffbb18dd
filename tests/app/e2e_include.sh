#!/usr/bin/env bash
# End-to-end inclusion with the real program under Xvfb, driven by xdotool: the include panel,
# the confirmation panel, the stored row, then the filter panel and the filtered list.
# Screenshots of the panels and of the filtered list are kept.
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

# expect_colour WHAT WxH+X+Y: the window's last screenshot holds navy in the area.
expect_colour() {
  has_colour "$work/screen.png" "$2" "$navy" || { echo "no $1 on the screen" >&2; exit 1; }
}
# expect_no_colour WHAT WxH+X+Y: the window's last screenshot holds no navy in the area.
expect_no_colour() {
  ! has_colour "$work/screen.png" "$2" "$navy" || { echo "$1 still on the screen" >&2; exit 1; }
}

# shown_rows FILE: how many rows the list shows in the screenshot, counted from the top until
# the first empty one (rows of 19 pixels under a header of 20).
shown_rows() {
  local rows=0
  while [ "$rows" -lt 40 ] &&
    ! area_is_blank "$1" "900x15+$((win_x + 10))+$((win_y + 96 + 20 + 19 * rows + 2))"; do
    rows=$((rows + 1))
  done
  echo "$rows"
}
rows_before=$(shown_rows "$work/screen.png")

# "Incluir": the panel's navy title bar appears over the list.
panel_x=48
panel_y=64
act "the include panel" click $((11 + 65)) $((11 + 18))
# The right end of the title bar: nothing navy lies there when the panel is closed.
title="100x5+$((win_x + panel_x + 700))+$((win_y + panel_y + 30))"
expect_colour "include panel" "$title"

# A new test and its specification text, typed into their boxes.
click $((panel_x + 66 + 100)) $((panel_y + 158 + 30))
act "the typed test" xdotool type --delay 20 'Cor aparente'
click $((panel_x + 64 + 200)) $((panel_y + 306 + 50))
act "the typed text" xdotool type --delay 20 'Amarela, sem manchas'
memo="440x90+$((win_x + panel_x + 68))+$((win_y + panel_y + 310))"
expect_colour "typed text" "$memo"
cp "$work/screen.png" "$out/include.png"

# "Salvar": the confirmation panel with its navy "OK" over the include panel's buttons.
act "the confirmation panel" click $((panel_x + 712 + 80)) $((panel_y + 56 + 24))
ok_text="60x40+$((win_x + panel_x + 32 + 696 + 22))+$((win_y + panel_y + 54 + 80 + 20))"
expect_colour "confirmation panel" "$ok_text"
cp "$work/screen.png" "$out/confirm.png"

# "OK": the row is stored, the panels close and the list is read again.
act "the panels to close" click $((panel_x + 32 + 696 + 52)) $((panel_y + 54 + 80 + 40))
expect_no_colour "the include panel" "$title"

# "Filtrar": the filter panel, preset to the current row's test.
act "the filter panel" click $((427 + 65)) $((11 + 18))
filter_title="100x5+$((win_x + 32 + 700))+$((win_y + 104 + 30))"
expect_colour "filter panel" "$filter_title"
cp "$work/screen.png" "$out/filter.png"
# Enter filters by that test and closes the panel.
act "the filter to apply" xdotool key Return
expect_no_colour "the filter panel" "$filter_title"
cp "$work/screen.png" "$out/filtered.png"
rows_filtered=$(shown_rows "$work/screen.png")

stop_with_sair

# The program has ended, so the engine of this shell may open the file.
stored=$(printf 'SET HEADING OFF;\nSELECT ENSAIO || %s || ESPECIFICACAO FROM ESPECIFICACOES WHERE CODIGOESPEC = (SELECT MAX(CODIGOESPEC) FROM ESPECIFICACOES);\n' "'|'" |
  FIREBIRD_LOCK=$work/lock ISC_USER=SYSDBA timeout 60 isql-fb -q -ch UTF8 "$work/demo.fdb" | sed '/^$/d;s/ *$//')
if [ "$stored" != "Cor aparente|Amarela, sem manchas" ]; then
  echo "stored row: '$stored'" >&2
  exit 1
fi
# The filter took the test of the current row, the list's first once it was read again: the
# filtered list shows exactly that test's rows, fewer than the whole list showed.
expected=$(printf 'SET HEADING OFF;\nSELECT COUNT(*) FROM ESPECIFICACOES WHERE ENSAIO = (SELECT FIRST 1 ENSAIO FROM ESPECIFICACOES ORDER BY ENSAIO, CODIGOESPEC);\n' |
  FIREBIRD_LOCK=$work/lock ISC_USER=SYSDBA timeout 60 isql-fb -q -ch UTF8 "$work/demo.fdb" | tr -d ' \n')
if [ "$rows_filtered" != "$expected" ] || [ "$rows_before" -le "$expected" ]; then
  echo "the list showed $rows_before rows, $rows_filtered after filtering; the test has $expected (see $out/filtered.png)" >&2
  exit 1
fi
echo "screenshots: $out/include.png $out/confirm.png $out/filter.png $out/filtered.png"
