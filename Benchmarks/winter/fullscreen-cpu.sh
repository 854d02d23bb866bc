#!/usr/bin/env bash
# Tarvo's CPU with snow falling over the only screen, then with a full-screen
# window covering it (every surface in front of windows steps aside, the
# scene stops painting), then after the window left again.
#
#   Benchmarks/winter/fullscreen-cpu.sh [seconds]   (TARVO_BUILD_DIR selects the build)
set -uo pipefail
seconds="${1:-20}"
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/common.sh"
command -v wmctrl >/dev/null || { echo "wmctrl is needed (apt-get install wmctrl)." >&2; exit 1; }

desktop_start yes
start_tarvo --snow || exit 1
sleep 5
echo "snow falling:           $(measure_cpu "$seconds") % of one core"

xmessage -title winterfull -center "full-screen" &
extra_pids+=($!)
for i in $(seq 1 50); do wmctrl -l | grep -q winterfull && break; sleep 0.1; done
sleep 0.5
wmctrl -r winterfull -b add,fullscreen
sleep 3
echo "full-screen window:     $(measure_cpu "$seconds") % of one core"
if [ -n "${WINTER_SHOT:-}" ]; then
  import -window root "$WINTER_SHOT"
  echo "screenshot: $WINTER_SHOT"
fi
weather_state="$(xwininfo -id "$(xwininfo -root -tree | awk '/"Tarvo Weather"/ {print $1; exit}')" | awk '/Map State:/ {print $3}')"
echo "weather window while full-screen: $weather_state"

wmctrl -r winterfull -b remove,fullscreen
sleep 2
echo "after it left:          $(measure_cpu "$seconds") % of one core"
bad="$(misplaced_surfaces)"
if [ -z "$bad" ]; then echo "surfaces: all in place"; else echo "surfaces misplaced:"; echo "$bad"; fi
