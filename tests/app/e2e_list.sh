#!/usr/bin/env bash
# End-to-end run of the real program on the demo database under Xvfb: the window shows the
# product and the specification list; a screenshot is kept; "Sair" ends the program.
#
# Usage: e2e_list.sh EXECUTABLE SOURCE_DIR OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=xvfb_session.sh
. "$here/xvfb_session.sh"
# shellcheck source=especificacoes_session.sh
. "$here/especificacoes_session.sh"
out=$3
work=$(mktemp -d)
trap 'stop_especificacoes; rm -rf "$work"' EXIT
mkdir -p "$out"

start_especificacoes "$1" "$2" "$work" TA-101
cp "$work/screen.png" "$out/list.png"
size=$(window_size "$window")
[ "$size" = "1035x672" ] || { echo "window size $size, expected 1035x672" >&2; exit 1; }
# The list painted with its first row current, and the product's name in navy above it.
has_colour "$out/list.png" "1x1+$((win_x + 40))+$((win_y + 96 + 28))" "#308CC6" ||
  { echo "the list shows no current first row" >&2; exit 1; }
has_colour "$out/list.png" "813x25+$((win_x + 16))+$((win_y + 58))" "#000080" ||
  { echo "no product name above the list" >&2; exit 1; }
stop_with_sair
echo "screenshot: $out/list.png"
