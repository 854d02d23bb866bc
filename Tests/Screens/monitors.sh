#!/usr/bin/env bash
# Runs a test program on a private display of its own whose one output is
# split into RandR monitors, each at the scale Qt is told for it, under
# openbox: for windows that move between monitors of different scales. The
# program finds the layout in TARVO_TEST_MONITORS.
#
#   monitors.sh "NAME=WxH+X+Y ..." "NAME=SCALE;..." COMMAND...
#
# Exits 77 (skipped) when a program it needs is not installed; otherwise
# with the command's status.
set -uo pipefail
layout="$1"
scales="$2"
shift 2
case_name="monitors"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
need openbox xrandr xprop xdotool

desktop_start_server xvfb || exit 1
# The first monitor takes the server's output; the others are areas of it,
# as further real monitors would be.
output=screen
for monitor in $layout; do
  timeout 30 xrandr --setmonitor "${monitor%%=*}" "$(monitor_arg "${monitor#*=}")" "$output" >/dev/null ||
    { echo "FAIL: xrandr cannot set the monitor $monitor"; exit 1; }
  output=none
done
export QT_SCREEN_SCALE_FACTORS="$scales" TARVO_TEST_MONITORS="$layout"
start_openbox() { start openbox; }
up_or_again "openbox" 60 wm_running start_openbox || { echo "FAIL: openbox did not start"; exit 1; }

"$@"
