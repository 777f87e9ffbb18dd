#!/usr/bin/env bash
# Runs the screenshot test on a private Xvfb screen of 1280x900x24.
# Usage: screenshot_test.sh XVFB_SESSION_SH SCREENSHOT_TEST [GTEST ARGUMENTS...]
set -euo pipefail
# shellcheck source=../../app/xvfb_session.sh
. "$1"
trap xvfb_stop EXIT
xvfb_start
"${@:2}"
