#!/usr/bin/env bash
# End to end under Xvfb: a Qt program carrying the reporter meets errors with no dialog set
# and its reports are mailed to the SMTP server of the tests on 127.0.0.1. The mail carries
# the archive with the log copy, the XML copy, the screenshot and the file the program's
# attached-files event adds; with a zip password its entries are encrypted; a refused
# delivery leaves the archive in the log folder. Delivered on its own thread, the report is
# mailed while the program goes on, a pending action ends the program after the mail has
# arrived, and the automatic termination rule counts the errors sent that way. Uploaded by
# HTTP to the receiver of the tests, the archive comes with the program's web fields; with
# the progress dialog shown, a failed upload is told in the "Error." box. No temporary file
# of a delivery is left behind. Last, the reporter's own failure under a tracer offers its
# crash text to the support through the mail client.
#
# Usage: e2e_delivery.sh PROBE SOURCE_DIR
set -euo pipefail
probe=$1
top=$2
# shellcheck source=../../app/xvfb_session.sh
. "$top/tests/app/xvfb_session.sh"
work=$(mktemp -d)
peer_pids=()
stop_peers() {
  local pid
  for pid in "${peer_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}
trap 'stop_app; stop_peers; xvfb_stop; rm -rf "$work"' EXIT
xvfb_start
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# start_peer NAME SCRIPT ARGUMENTS...: starts a peer script of the tests; its port is in
# $peer_port once it serves.
start_peer() {
  local name=$1
  shift
  /usr/bin/python3 "$@" >"$work/$name.port" &
  peer_pids+=($!)
  wait_for "the $name" test -s "$work/$name.port"
  peer_port=$(head -1 "$work/$name.port")
}

inbox=$work/inbox
mkdir -p "$inbox"
start_peer "mail server" "$top/tests/reporter/send/smtp_peer.py" plain "$inbox"
smtp_port=$peer_port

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

# start_probe NAME SCENARIO [VARIABLE=VALUE...]: starts the probe with its log and its
# temporary folder in $work/NAME and the variables set; its output goes to $work/NAME/out.
start_probe() {
  local name=$1 scenario=$2
  shift 2
  mkdir -p "$work/$name/tmp"
  env ZL_PROBE_LOG_DIR="$work/$name" TMPDIR="$work/$name/tmp" ZL_PROBE_SMTP_PORT="$smtp_port" \
    "$@" "$probe" "$scenario" >"$work/$name/out" 2>&1 &
  app_pid=$!
}

# finish_probe NAME: waits for the probe and shows its output; its exit status is then in
# $probe_status.
finish_probe() {
  set +e
  wait "$app_pid"
  probe_status=$?
  set -e
  app_pid=
  echo "--- $1: exit $probe_status"
  cat "$work/$1/out"
}

# run_probe NAME SCENARIO [VARIABLE=VALUE...]: start_probe and finish_probe.
run_probe() {
  start_probe "$@"
  finish_probe "$1"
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
# screenshot still travels, and the program, which ends at once, waits at its exit for the
# delivery to be done.
run_probe thread thread
expect_status thread 0
expect_output thread "mail stage starts, program went on: yes"
expect_output thread "leaving main"
expect_arrived 3
expect_in_message 3 "  png Screenshot.png: 1280x900"
expect_no_leftovers thread

# --- A filter's terminate is carried out by the delivery thread once the mail is sent.
run_probe terminate thread-terminate
expect_status terminate 1
expect_output terminate "went on"
expect_output terminate "mail stage starts, program went on: yes"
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

# --- Uploaded by HTTP instead: the archive with its files and the program's web field reach
# the receiver.
web_records=$work/web-records
mkdir -p "$web_records"
start_peer "web receiver" "$top/tests/reporter/web/web_peer.py" http "$web_records"
run_probe web once ZL_PROBE_WEB_PORT="$peer_port"
expect_status web 0
expect_output web "last warning 0 "
wait_for "the upload" test -f "$web_records/request-1.txt"
cat "$web_records/request-1.txt"
for line in "method=POST" "path=/reports/upload" "field:batch=42"; do
  grep -qxF "$line" "$web_records/request-1.txt" || fail "the upload lacks '$line'"
done
grep -q "^file:.*=BugReport.zip size=[1-9][0-9]* zip=.*Screenshot.png" \
  "$web_records/request-1.txt" || fail "the upload lacks the archive with the screenshot"
expect_no_leftovers web

# --- With the progress dialog shown, the failed upload is told in the "Error." box (without
# it, the refused mail above ran through without a box).
start_probe progress once ZL_PROBE_WEB_PORT="$refused_port" ZL_PROBE_SHOW_PROGRESS=1
press_in 'Error.' Return
finish_probe progress
expect_status progress 0
expect_output progress "last warning 6 HTTP error code: "
expect_no_leftovers progress

# --- The reporter's own failure under a debugger (a tracer): the question box offers the
# crash text to the support. On yes it goes to the mail client; when the mail client cannot
# be run the information box says so; on no nothing is sent. The program goes on each time.
mkdir -p "$work/bin" "$work/mailer" "$work/no-mailer"
cp "$probe" "$work/bin/delivery_probe"
crash_file=$work/bin/delivery_probe.log
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s"\n' "$work/mailed" >"$work/mailer/xdg-email"
chmod +x "$work/mailer/xdg-email"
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
  finish_probe "$name"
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
