#!/usr/bin/env bash
# Runs the display case of the system-facts test on a private Xvfb screen of 1280x900x24.
# Usage: display_facts_test.sh XVFB_SESSION_SH SYSTEM_FACTS_TEST
set -euo pipefail
# shellcheck source=../../app/xvfb_session.sh
. "$1"
trap xvfb_stop EXIT
xvfb_start
output=$(ZENTRALOG_TEST_XVFB=1 "$2" --gtest_filter=ReadSystemFacts.DisplayOfTheXServer)
printf '%s\n' "$output"
# A filter that matches nothing, or a skip, passes too: the case must have run and passed.
grep -q '^\[  PASSED  \] 1 test\.$' <<<"$output"
if grep -q '^\[  SKIPPED \]' <<<"$output"; then
  exit 1
fi
