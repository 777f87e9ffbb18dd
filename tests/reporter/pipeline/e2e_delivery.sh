#!/usr/bin/env bash
# End to end under Xvfb: a Qt program carrying the reporter meets errors with no dialog set
# and its reports are mailed to the SMTP server of the tests on 127.0.0.1. The mail carries
# the archive with the log copy, the XML copy, the screenshot and the file the program's
# attached-files event adds; with a zip password its entries are encrypted; a refused
# delivery leaves the archive in the log folder. Delivered on its own thread, the report is
# mailed while the program goes on, a pending action ends the program after the mail has
# arrived, and the automatic termination rule counts the errors sent that way. No
# temporary file of a delivery is left behind.
#
# Usage: e2e_delivery.sh PROBE SOURCE_DIR
set -euo pipefail
probe=$1
top=$2
# shellcheck source=../../app/xvfb_session.sh
. "$top/tests/app/xvfb_session.sh"
work=$(mktemp -d)
peer_pid=
stop_peer() {
  if [ -n "$peer_pid" ]; then
    kill "$peer_pid" 2>/dev/null || true
    wait "$peer_pid" 2>/dev/null || true
  fi
  peer_pid=
}
trap 'stop_peer; xvfb_stop; rm -rf "$work"' EXIT
xvfb_start
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

inbox=$work/inbox
mkdir -p "$inbox"
/usr/bin/python3 "$top/tests/reporter/send/smtp_peer.py" plain "$inbox" >"$work/peer.port" &
peer_pid=$!
wait_for "the mail server" test -s "$work/peer.port"
smtp_port=$(head -1 "$work/peer.port")

# run_probe NAME SCENARIO [VARIABLE=VALUE...]: runs the probe with its log and its temporary
# folder in $work/NAME and the variables set; its output is $work/NAME/out and its exit
# status $probe_status.
run_probe() {
  local name=$1 scenario=$2
  shift 2
  mkdir -p "$work/$name/tmp"
  set +e
  env ZL_PROBE_LOG_DIR="$work/$name" TMPDIR="$work/$name/tmp" ZL_PROBE_SMTP_PORT="$smtp_port" \
    "$@" "$probe" "$scenario" >"$work/$name/out" 2>&1
  probe_status=$?
  set -e
  echo "--- $name ($scenario): exit $probe_status"
  cat "$work/$name/out"
}

# expect_status NAME STATUS
expect_status() {
  [ "$probe_status" = "$2" ] || fail "$1 ended with $probe_status, not $2"
}

# expect_output NAME TEXT: the probe's output of run NAME has a line with TEXT.
expect_output() {
  grep -qF -- "$2" "$work/$1/out" || fail "$1 did not print '$2'"
}

# expect_no_leftovers NAME: the delivery's temporary files are gone.
expect_no_leftovers() {
  [ -z "$(ls -A "$work/$1/tmp")" ] || fail "$1 left $(ls "$work/$1/tmp") in its temporary folder"
}

# message NUMBER: what the mail server read of its message NUMBER (waits for it).
message() {
  wait_for "message $1" test -f "$inbox/message-$1.txt"
  cat "$inbox/message-$1.txt"
}

# expect_in_message NUMBER TEXT
expect_in_message() {
  message "$1" | grep -qF -- "$2" || fail "message $1 lacks '$2'"
}

# --- Inline delivery: the archive holds the log copy, the XML copy, the screenshot and the
# application's file; nothing is encrypted without a password.
printf 'batch 42\n' >"$work/batch.txt"
run_probe once once ZL_PROBE_EXTRA_FILE="$work/batch.txt"
expect_status once 0
expect_output once "mail stage starts, program went on: no"
expect_output once "last warning 0 "
expect_output once "went on"
message 1
expect_in_message 1 "header Subject: Probe report"
expect_in_message 1 "rcpt: lab@example.test"
expect_in_message 1 "text text/plain: 'The probe met an error.\\r\\n'"
expect_in_message 1 "file application/octet-stream BugReport.zip"
expect_in_message 1 "  entry delivery_probe.elf: "
expect_in_message 1 "  entry delivery_probe.xml: "
expect_in_message 1 "  entry batch.txt: 9 bytes"
expect_in_message 1 "  entry Screenshot.png: "
# The screenshot covers the screen area of the program's window, widened to the monitor.
expect_in_message 1 "  png Screenshot.png: 1280x900"
if message 1 | grep -q " encrypted$"; then
  fail "entries are encrypted without a password"
fi
expect_no_leftovers once

# --- With a zip password every entry of the archive is encrypted with it.
run_probe password once ZL_PROBE_ZIP_PASSWORD=zip-secret
expect_status password 0
message 2
for entry in delivery_probe.elf delivery_probe.xml Screenshot.png; do
  message 2 | grep -q "^  entry $entry: .* encrypted$" || fail "$entry is not encrypted"
done
expect_no_leftovers password

# --- A refused delivery: the SMTP failure is the last warning, and the archive is kept in
# the log folder.
refused_port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
run_probe refused once ZL_PROBE_SMTP_PORT="$refused_port" ZL_PROBE_KEEP_FAILED=1
expect_status refused 0
expect_output refused "last warning 5 [SMTP] "
[ -f "$work/refused/BugReport.zip" ] || fail "the failed archive is not in the log folder"
/usr/bin/python3 - "$work/refused/BugReport.zip" <<'EOF' || fail "the kept archive lacks its files"
import sys
import zipfile
names = zipfile.ZipFile(sys.argv[1]).namelist()
sys.exit(0 if {"delivery_probe.elf", "delivery_probe.xml", "Screenshot.png"} <= set(names) else 1)
EOF
expect_no_leftovers refused

# expect_arrived NUMBER: message NUMBER is already there.
expect_arrived() {
  [ -f "$inbox/message-$1.txt" ] || fail "message $1 has not arrived"
}

# --- On its own thread: the mail stage starts only after the program has gone on, the
# screenshot still travels, and the program ends normally once the delivery is done.
run_probe thread thread
expect_status thread 0
expect_output thread "mail stage starts, program went on: yes"
expect_output thread "ended normally"
expect_in_message 3 "  png Screenshot.png: 1280x900"
expect_no_leftovers thread

# --- A filter's terminate is carried out by the delivery thread once the mail is sent.
run_probe terminate thread-terminate
expect_status terminate 1
expect_output terminate "went on"
expect_output terminate "mail stage starts, program went on: yes"
if grep -q "ended normally" "$work/terminate/out"; then
  fail "the program was not ended by the pending action"
fi
expect_arrived 4
expect_no_leftovers terminate

# --- The automatic termination rule counts errors sent on their own thread: the second of
# two errors within a minute ends the program after its mail.
run_probe burst thread-burst
expect_status burst 1
[ "$(grep -c '^went on$' "$work/burst/out")" = 2 ] || fail "the program did not go on twice"
expect_arrived 5
expect_arrived 6
expect_no_leftovers burst

# --- The reporter's own failure under a debugger (a tracer): the question box offers the
# crash text to the support. On yes it goes to the mail client; when the mail client cannot
# be run the information box says so; on no nothing is sent. The program goes on each time.
mkdir -p "$work/bin" "$work/mailer" "$work/no-mailer"
cp "$probe" "$work/bin/delivery_probe"
crash_file=$work/bin/delivery_probe.log
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$work/mailed" >"$work/mailer/xdg-email"
chmod +x "$work/mailer/xdg-email"
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
has_window() { [ -n "$(window_named "$1")" ]; }
has_no_window() { [ -z "$(window_named "$1")" ]; }

# press_in TITLE KEY: KEY pressed in the window with that title, once it is shown.
press_in() {
  wait_for "the box '$1'" has_window "$1"
  xdotool windowfocus --sync "$(window_named "$1")"
  xdotool key "$2"
  wait_for "the box '$1' to close" has_no_window "$1"
}

# answer_internal_failure NAME PATH KEY: runs the probe's internal failure under strace with
# PATH, answers the question box with KEY and closes the information box when one follows
# (with no mail client on PATH).
answer_internal_failure() {
  local name=$1 path=$2 key=$3
  rm -f "$crash_file" "$work/mailed"
  mkdir -p "$work/$name"
  ZL_PROBE_LOG_DIR="$work/$name" PATH="$path" \
    /usr/bin/strace -o /dev/null "$work/bin/delivery_probe" internal-failure \
    >"$work/$name/out" 2>&1 &
  app_pid=$!
  press_in 'Probably internal bug' "$key"
  if [ "$path" = "$work/no-mailer" ]; then
    press_in 'Information' Return
  fi
  set +e
  wait "$app_pid"
  probe_status=$?
  set -e
  app_pid=
  echo "--- $name: exit $probe_status"
  cat "$work/$name/out"
  expect_status "$name" 0
  expect_output "$name" "went on"
  grep -q "^Section   : Probe step" "$crash_file" || fail "$name wrote no crash text"
}

answer_internal_failure internal-yes "$work/mailer" Return
cat "$work/mailed"
grep -qxF "ZentraLog 6.0.6 critical bug." "$work/mailed" || fail "the mail client got no subject"
grep -qxF -- "--attach" "$work/mailed" || fail "the crash text was not attached"
grep -qxF "$crash_file" "$work/mailed" || fail "the mail client got another file"
grep -qxF "support@zentralog.invalid" "$work/mailed" || fail "the mail is not for the support"

answer_internal_failure internal-no "$work/mailer" Escape
[ ! -e "$work/mailed" ] || fail "the crash text was sent although the answer was no"

answer_internal_failure internal-no-mailer "$work/no-mailer" Return

echo "e2e delivery: all checks passed"
