#!/usr/bin/env bash
# End-to-end run of the real program on the demo database under Xvfb: the window shows the
# product and the specification list; a screenshot is kept; "Sair" ends the program.
#
# Usage: e2e_list.sh EXECUTABLE SOURCE_DIR OUTPUT_DIR
set -euo pipefail
exe=$1
top=$2
out=$3
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
. "$here/xvfb_session.sh"

work=$(mktemp -d)
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  xvfb_stop
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out" "$work/lock"

bash "$top/scripts/create-demo-db.sh" "$work/demo.fdb" >/dev/null
xvfb_start
ESPECIFICACOES_DATABASE=$work/demo.fdb FIREBIRD_LOCK=$work/lock "$exe" TA-101 &
app_pid=$!
window=$(xdotool search --sync --name 'Tabela de Especificações para Controle de Qualidade' | head -1)
window_origin "$window"

# The first row of the list is the current one: wait until it is painted highlighted.
row_x=$((win_x + 40))
row_y=$((win_y + 96 + 28))
until [ "$(screenshot "$work/list.png"; pixel "$work/list.png" "$row_x" "$row_y")" = "srgb(48,140,198)" ]; do
  kill -0 "$app_pid" 2>/dev/null || { echo "the program ended early" >&2; exit 1; }
  sleep 0.2
done
cp "$work/list.png" "$out/list.png"

size=$(window_size "$window")
[ "$size" = "1035x672" ] || { echo "window size $size, expected 1035x672" >&2; exit 1; }
# The product's name in navy above the list.
has_colour "$work/list.png" "813x25+$((win_x + 16))+$((win_y + 58))" "#000080" ||
  { echo "no product name above the list" >&2; exit 1; }

# "Sair" closes the window and ends the program normally.
xdotool mousemove $((win_x + 868 + 70)) $((win_y + 11 + 18)) click 1
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || { echo "the program ended with status $status" >&2; exit 1; }
echo "screenshot: $out/list.png"
