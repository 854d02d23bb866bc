#!/usr/bin/env bash
# Runs a test of a display executable with Qt's "-display" naming a second X
# server of its own while $DISPLAY keeps naming the test display; the test
# reads the second one's name from TARVO_OTHER_DISPLAY.
#   other-display.sh <test executable> <gtest filter>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$here/scripts/lib/desktop.sh"
first="$DISPLAY"
desktop_start_server xvfb
other="$DISPLAY"
trap 'kill "$desktop_server_pid" 2>/dev/null; wait "$desktop_server_pid" 2>/dev/null || true' EXIT
export DISPLAY="$first"
TARVO_OTHER_DISPLAY="$other" "$1" --gtest_filter="$2" --gtest_also_run_disabled_tests -display "$other"
