#!/usr/bin/env bash
# End-to-end road of one error through the real program under Xvfb, against a private Firebird
# server and a mail server on 127.0.0.1. A copy of the program gets options (set by "zlog
# options set") that mail every report over SMTP with the XML copy of the log and count
# repeated errors. A new specification is typed, the database server goes away, "Salvar" and
# "OK": the compact dialog appears, its link opens the detailed dialog (each page is shown),
# the report is in the log with its identity and count 1, the mail arrives with the archive
# (log copy, XML copy, screenshot of the program's window), and the program goes on with its
# include panel open. The server comes back and "OK" stores the row once. The same error again
# raises the count of the same report to 2 and no longer offers to send it, and no mail
# follows. Screenshots of the road are kept.
#
# Usage: e2e_road.sh EXECUTABLE ZLOG SOURCE_DIR OUTPUT_DIR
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
smtp_pid=
trap 'stop_especificacoes; stop_pid "$smtp_pid"; firebird_stop; rm -rf "$work"' EXIT
mkdir -p "$out"
rm -f "$out"/road-*.png

# fail MESSAGE: the step went wrong.
fail() {
  echo "$*" >&2
  exit 1
}

firebird_start "$top" "$work"

inbox=$work/inbox
mkdir -p "$inbox"
SMTP_PEER_KEEP_FILES=1 "$top/tests/reporter/send/smtp_peer.py" plain "$inbox" \
  >"$work/smtp.out" 2>&1 &
smtp_pid=$!
wait_for "the mail server" test -s "$work/smtp.out"
smtp_port=$(head -1 "$work/smtp.out")

# The copy carries its driver beside it, as the program is installed.
program=$work/especificacoes
cp "$exe" "$program"
cp "$(dirname "$exe")/libdbxfb.so" "$work/"
"$zlog" options set "$program" MailSendMode=2 MailTo=qualidade@laboratorio.example \
  SmtpHost=127.0.0.1 "SmtpPort=$smtp_port" SendFlags=0x59 ReportFlags=0x31 >/dev/null

# The log, the placement file and the temporary files of delivery stay in the work folder.
private_user_folders "$work"
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
log=$XDG_STATE_HOME/ZentraLog/especificacoes.elf

# detailed_shown SIZE: a dialog of another size than SIZE (the compact dialog's) is shown;
# sets dialog to it.
detailed_shown() {
  dialog=$(reporter_dialog)
  [ -n "$dialog" ] && [ "$(window_size "$dialog")" != "$1" ]
}
# in_dialog X Y: a click at X,Y of the dialog's window.
in_dialog() {
  xdotool mousemove --window "$dialog" "$1" "$2" sleep 0.3 click 1
}
# settled_dialog NAME: waits until the dialog has settled and keeps the screen as NAME.png.
settled_dialog() {
  wait_for "the dialog to settle" window_is_steady "$dialog"
  screenshot "$out/$1.png"
}

panel_x=48
panel_y=64
# include_panel_open: true when the navy title bar of the include panel shows (its right end,
# where nothing navy lies while the panel is closed).
include_panel_open() {
  screenshot "$work/screen.png"
  has_colour "$work/screen.png" "100x5+$((win_x + panel_x + 700))+$((win_y + panel_y + 30))" \
    "#000080"
}
# confirm_new_specification TEST TEXT: "Incluir", a new test and its specification typed,
# the database server stopped, "Salvar" and "OK"; waits for the reporter's dialog.
confirm_new_specification() {
  act "the include panel" click $((11 + 65)) $((11 + 18))
  include_panel_open || fail "Incluir did not open the include panel"
  click $((panel_x + 66 + 100)) $((panel_y + 158 + 30))
  act "the typed test" xdotool type --delay 20 "$1"
  click $((panel_x + 64 + 200)) $((panel_y + 306 + 50))
  act "the typed text" xdotool type --delay 20 "$2"
  cp "$work/screen.png" "$out/road-include.png"
  firebird_halt
  act "the confirmation panel" click $((panel_x + 712 + 80)) $((panel_y + 56 + 24))
  cp "$work/screen.png" "$out/road-confirm.png"
  click $((panel_x + 32 + 696 + 52)) $((panel_y + 54 + 80 + 40))
  wait_for "the reporter's dialog after OK" reporter_dialog_shown
  dialog=$(reporter_dialog)
}
# ok_again WHAT: the server is back and "OK" of the confirmation panel, still open, stores
# the row and closes the panels.
ok_again() {
  firebird_resume
  act "the panels to close after $1" click $((panel_x + 32 + 696 + 52)) $((panel_y + 54 + 80 + 40))
  ! include_panel_open || fail "the include panel stayed open after $1"
}
# stored_rows TEXT: how many rows of the database hold the specification TEXT.
stored_rows() {
  sql "SELECT COUNT(*) FROM ESPECIFICACOES WHERE ESPECIFICACAO = '$1';" | tr -d ' '
}
# log_field KEY: item KEY of the log's only report.
log_field() {
  "$zlog" log field "$log" 1 "$1"
}

E2E_DATABASE=$database start_especificacoes "$program" "$top" "$work"
test_name='Turbidez'
# Plain letters: xdotool may drop an accented letter it types while the machine is busy.
first_text='Limite de 4 NTU na rotina'
second_text='Limite de 8 NTU na rotina'

# --- The error: the compact dialog, then the detailed one through its link.
confirm_new_specification "$test_name" "$first_text"
settled_dialog road-compact
compact_size=$(window_size "$dialog")
# The link is the dialog's only text in pure blue.
import -window "$dialog" "$work/compact.png"
link=$(/usr/bin/convert "$work/compact.png" -fill black +opaque '#0000FF' -format '%@' info:)
link_size=${link%%+*}
[ "${link_size%x*}" -gt 10 ] || fail "the compact dialog shows no link (see $out/road-compact.png)"
read -r link_x link_y <<<"$(tr '+x' '  ' <<<"$link" | awk '{print $3 + int($1 / 2), $4 + int($2 / 2)}')"
in_dialog "$link_x" "$link_y"
wait_for "the detailed dialog from the link" detailed_shown "$compact_size"
settled_dialog road-detailed-general
size=$(window_size "$dialog")
cw=${size%x*}
ch=${size#*x}
# tab_click I: a click on tab I (the tabs share the tab bar's width).
pages=(general callstack modules processes assembler cpu)
for tab in 1 2 3 4 5; do
  before=$(window_pictures "$dialog")
  in_dialog $((4 + (cw - 8) * (2 * tab + 1) / 12)) $((52 + 12))
  wait_for "the ${pages[$tab]} page" window_differs "$dialog" "$before"
  settled_dialog "road-detailed-${pages[$tab]}"
done
# "OK", centred in the button row above the send and screenshot check boxes (34 pixels).
in_dialog $((cw / 2)) $((ch - 34 - 32 + 12))
wait_for "the mail" test -e "$inbox/message-1.txt"
wait_for "the dialog to close" reporter_dialog_gone

# --- The report: logged once with its identity and count 1.
[ "$("$zlog" log count "$log")" = 1 ] || fail "the log holds $("$zlog" log count "$log") reports"
identity=$(log_field 2.7)
grep -Eqx '[0-9A-F]{4}' <<<"$identity" || fail "logged identity: '$identity'"
[ "$(log_field 2.8)" = 1 ] || fail "logged count: '$(log_field 2.8)'"
message=$(log_field 2.6)
# Firebird's text for a server that went away ("Error reading data from the connection.").
grep -Eq 'connection|network request' <<<"$message" || fail "logged message: '$message'"

# --- The mail: to the configured address, with the archive of the three files.
mail=$(cat "$inbox/message-1.txt")
grep -qx 'rcpt: qualidade@laboratorio.example' <<<"$mail" || fail "mail: $mail"
grep -q '^file application/octet-stream BugReport.zip:' <<<"$mail" || fail "mail: $mail"
entries=$(sed -n 's/^  entry \([^:]*\):.*/\1/p' <<<"$mail" | sort | tr '\n' ' ')
[ "$entries" = "Screenshot.png especificacoes.elf especificacoes.xml " ] ||
  fail "the archive holds: $entries"
kept=$inbox/message-1
grep -q "$identity" "$kept/especificacoes.elf" || fail "the log copy lacks the identity"
grep -q "$identity" "$kept/especificacoes.xml" || fail "the XML copy lacks the identity"
cp "$kept/Screenshot.png" "$out/road-mailed-screenshot.png"
# The screenshot shows the program's window with its include panel at the moment of the error.
has_colour "$kept/Screenshot.png" "100x5+$((win_x + panel_x + 700))+$((win_y + panel_y + 30))" \
  "#000080" || fail "the mailed screenshot lacks the include panel (see $out/road-mailed-screenshot.png)"

# --- The program goes on, with one report and its include panel open.
sleep 1
if reporter_dialog_shown; then
  dialog=$(reporter_dialog)
  settled_dialog road-second-dialog
  fail "a second dialog after the first error (see $out/road-second-dialog.png)"
fi
include_panel_open || fail "the include panel closed after the error"
cp "$work/screen.png" "$out/road-after-error.png"
ok_again "the server came back"
[ "$(stored_rows "$first_text")" = 1 ] ||
  fail "the database holds $(stored_rows "$first_text") rows of '$first_text'"

# --- The same error again: the same report counts 2, sending is no longer offered.
confirm_new_specification "$test_name" "$second_text"
settled_dialog road-repeat
repeat_size=$(window_size "$dialog")
xdotool windowfocus --sync "$dialog" key Return
wait_for "the dialog to close" reporter_dialog_gone
include_panel_open || fail "the include panel closed after the repeated error"
reports=$("$zlog" log count "$log")
[ "$reports" = 1 ] || fail "the repeated error was logged as a new report, identity" \
  "$("$zlog" log field "$log" "$reports" 2.7) after $identity"
[ "$(log_field 2.8)" = 2 ] || fail "the count after the repeated error: '$(log_field 2.8)'"
# Without the send part (its request, explanation and address lines) the dialog is lower.
[ "${repeat_size#*x}" -lt "${compact_size#*x}" ] ||
  fail "the repeated error's dialog ($repeat_size) is not lower than the first ($compact_size)"
ok_again "the repeated error"
[ "$(stored_rows "$second_text")" = 1 ] ||
  fail "the database holds $(stored_rows "$second_text") rows of '$second_text'"
[ ! -e "$inbox/message-2.txt" ] || fail "the repeated error was mailed"

stop_with_sair
echo "screenshots: $out/road-*.png"
