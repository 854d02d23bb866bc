#!/usr/bin/env bash
# CPU of the snow world on the test display (Xvfb, openbox, picom): the snow
# demo over four windows of another program, measured while the snow grows
# and again once it has settled (caps full after about 13 s, the ground
# after about 45 s).
#   Benchmarks/snow/snow-cpu.sh [build dir]
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lib/bench.sh"
build="${1:-$bench_build}"
demo="$build/Sources/Tarvo/Snow/demo/tarvo-snow-demo"
bench_need "$demo" "the snow demo"
bench_private snow-cpu
desktop_start yes >/dev/null
measure() { # pid seconds -> percent of one core
  local a b; a="$(cpu_ticks "$1")"; sleep "$2"; b="$(cpu_ticks "$1")"
  cpu_percent "$a" "$b" "$2"
}

geometries=("600x250+80+150" "600x250+760+120" "500x300+300+520" "700x200+1100+600")
for g in "${geometries[@]}"; do
  xmessage -geometry "$g" "snow test window" & pids+=($!)
done
sleep 1
"$demo" & demo_pid=$!; pids+=($demo_pid)
sleep 1
echo "growing (s 1-11):   $(measure "$demo_pid" 10) % of one core"
sleep 38
echo "settled (s 50-60):  $(measure "$demo_pid" 10) % of one core"
xdotool mousemove 400 150 >/dev/null
for i in $(seq 1 40); do xdotool mousemove_relative 8 0 >/dev/null; done &
echo "hovering over a cap: $(measure "$demo_pid" 2) % of one core (2 s)"
