#!/usr/bin/env bash
# What Tarvo costs while a full-screen window with a smaller window above it
# (a video with a chat beside it) holds the screen, on the test display
# (Xvfb + openbox + picom): `tarvo --snow` under it, then `tarvo --snow
# --preview-santa` with the visitors' demo walking the yeti
# (tarvo-visitors-demo --yeti --impatient), each measured over the same span
# after a warm-up in which the sleigh and the yeti are under way. For scale,
# `tarvo --snow` with the chat window alone on the desktop.
#
#   Benchmarks/full-screen-cost.sh [seconds]   (TARVO_BUILD_DIR selects the build)
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib/bench.sh"
seconds="${1:-20}"
warmup=6
tarvo="$bench_build/Sources/Tarvo/tarvo"
demo="$bench_build/Sources/Tarvo/Visitors/demo/tarvo-visitors-demo"
probe="$bench_build/Tests/Desktops/tarvo_desktop_probe"
bench_need "$tarvo" "Tarvo"
bench_need "$demo" "the visitors' demo"
bench_need "$probe" "the tests (the desktop probe)"

bench_private full-screen
desktop_start yes
bench_refuse_network

# window NAME X Y W H [fullscreen]: a magenta window of the probe's, once
# it is on screen; its pid in `pids`.
window() {
  "$probe" window "$@" >"$scratch/$1.out" &
  pids+=($!)
  until grep -qs mapped "$scratch/$1.out"; do sleep 0.1; done
}

# The CPU percent of one core of each pid, over the span, in `usages`.
measure() {
  local p
  local -a before=()
  usages=()
  for p in "$@"; do before+=("$(cpu_ticks "$p")"); done
  sleep "$seconds"
  local i=0
  for p in "$@"; do
    usages+=("$(cpu_percent "${before[$i]}" "$(cpu_ticks "$p")" "$seconds" 2)")
    i=$(( i + 1 ))
  done
}

stop() {
  kill "$@" 2>/dev/null || true
  wait "$@" 2>/dev/null || true
}

# tarvo_under LOG ARGS...: Tarvo started with ARGS after a warm-up, its pid
# in `pid`.
tarvo_under() {
  local log="$1"
  shift
  "$tarvo" --skip-onboarding "$@" >"$scratch/$log.log" 2>&1 &
  pid=$!
  sleep "$warmup"
}
# Ends Tarvo and every window.
stop_all() {
  stop "$pid" "${pids[@]}"
  pid=""
  pids=()
}

window "Chat" 1400 500 480 400
tarvo_under alone --snow
measure "$pid"
beside="${usages[0]}"
stop_all

# The full-screen window under the chat window: mapped first, so the chat
# window takes the focus and stands above it.
window "Full Screen" 0 0 1920 1080 fullscreen
window "Chat" 1400 500 480 400
tarvo_under under --snow
measure "$pid"
under="${usages[0]}"
stop_all

# The same with visitors under way: the full-screen window and the chat
# window come once the sleigh flies and the yeti walks.
"$demo" --yeti --impatient >"$scratch/demo.log" 2>&1 &
demo_pid=$!
pids+=("$demo_pid")
tarvo_under visitors --snow --preview-santa
window "Full Screen" 0 0 1920 1080 fullscreen
window "Chat" 1400 500 480 400
sleep 3
measure "$pid" "$demo_pid"
visitors_tarvo="${usages[0]}" visitors_demo="${usages[1]}"

echo "tarvo --snow, a chat window on the desktop:                       ${beside} % CPU"
echo "tarvo --snow under a full-screen window with a chat window above:  ${under} % CPU"
echo "... with --preview-santa, the sleigh under way:                    ${visitors_tarvo} % CPU"
echo "tarvo-visitors-demo --yeti, the walk under way:                    ${visitors_demo} % CPU"
