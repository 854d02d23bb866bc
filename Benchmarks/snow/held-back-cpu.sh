#!/usr/bin/env bash
# CPU of Tarvo with snow on windows on a desktop without a compositor (Xvfb,
# openbox, no picom), where every snow window is held back: first with an
# ordinary window, then with a window full-screen over the whole display.
# Prints the percent of one core of Tarvo and of the X server. Another window
# manager can stand in for openbox (TARVO_BENCH_WM=fluxbox).
#   Benchmarks/snow/held-back-cpu.sh [seconds]   (TARVO_BUILD_DIR selects the build)
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lib/bench.sh"
seconds="${1:-20}"
tarvo="$bench_build/Sources/Tarvo/tarvo"
bench_need "$tarvo" Tarvo
bench_private held-cpu
desktop_start no >/dev/null
xserver="$desktop_server_pid"
wm="${TARVO_BENCH_WM:-openbox}"
if [ "$wm" != openbox ]; then
  kill "${desktop_pids[0]}"
  "$wm" >/dev/null 2>&1 & pids+=($!)
  sleep 2
fi
# measure pid -> "tarvo% xserver%" over the span
measure() {
  local a b xa xb
  a="$(cpu_ticks "$1")"; xa="$(cpu_ticks "$xserver")"
  sleep "$seconds"
  b="$(cpu_ticks "$1")"; xb="$(cpu_ticks "$xserver")"
  echo "$(cpu_percent "$a" "$b" "$seconds" 2) % of one core (X server $(cpu_percent "$xa" "$xb" "$seconds" 2) %)"
}

xmessage -geometry 640x240+640+380 "An ordinary window." & pids+=($!)
sleep 1
"$tarvo" --skip-onboarding --snow >"$scratch/out.txt" 2>&1 & tarvo_pid=$!; pids+=($tarvo_pid)
sleep 6
echo "$wm, no compositor, an ordinary window:   $(measure "$tarvo_pid")"

xmessage -name fullscreen-probe -geometry 1920x1080+0+0 "Full screen." & pids+=($!)
sleep 1
window="$(xdotool search --sync --classname fullscreen-probe | head -n 1)"
xdotool windowstate --add FULLSCREEN "$window" 2>/dev/null \
  || xprop -id "$window" -f _NET_WM_STATE 32a -set _NET_WM_STATE _NET_WM_STATE_FULLSCREEN
xdotool windowactivate "$window" 2>/dev/null || true
sleep 3
echo "$wm, no compositor, a full-screen window: $(measure "$tarvo_pid")"
