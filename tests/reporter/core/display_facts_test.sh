#!/usr/bin/env bash
# Runs the display case of the system-facts test on a private Xvfb screen of 1280x900x24.
# Usage: display_facts_test.sh XVFB_SESSION_SH SYSTEM_FACTS_TEST
set -euo pipefail
# shellcheck source=../../app/xvfb_session.sh
. "$1"
trap xvfb_stop EXIT
xvfb_start
ZENTRALOG_TEST_XVFB=1 "$2" --gtest_filter=ReadSystemFacts.DisplayOfTheXServer
