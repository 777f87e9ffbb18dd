#!/usr/bin/env bash
# Runs the display facts test on a private Xvfb screen of 1280x900x24.
# Usage: display_facts_test.sh XVFB_SESSION_SH DISPLAY_FACTS_TEST
set -euo pipefail
# shellcheck source=../../app/xvfb_session.sh
. "$1"
trap xvfb_stop EXIT
xvfb_start
status=0
output=$("$2") || status=$?
printf '%s\n' "$output"
[ "$status" -eq 0 ]
# A run that found no test passes too: the case must have run and passed.
grep -q '^\[  PASSED  \] 1 test\.$' <<<"$output"
