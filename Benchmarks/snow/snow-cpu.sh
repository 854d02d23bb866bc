#!/usr/bin/env bash
# CPU of the snow world on the test display (Xvfb, openbox, picom): the snow
# demo over four windows of another program, measured while the snow grows
# and again once it has settled (caps full after about 13 s, the ground
# after about 45 s).
#   Benchmarks/snow/snow-cpu.sh [build dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-${TARVO_BUILD_DIR:-$here/build}}"
demo="$build/Sources/Tarvo/Snow/demo/tarvo-snow-demo"
[ -x "$demo" ] || { echo "Build the snow demo first: $demo is missing." >&2; exit 1; }
source "$here/scripts/lib/desktop.sh"
scratch="$(mktemp -d /tmp/tarvo-snow-cpu-XXXXXX)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  desktop_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
desktop_start yes >/dev/null
hz="$(getconf CLK_TCK)"
cpu_ticks() { local s; s="$(cat "/proc/$1/stat")"; set -- ${s##*) }; echo $(( ${12} + ${13} )); }
measure() { # pid seconds -> percent of one core
  local a b; a="$(cpu_ticks "$1")"; sleep "$2"; b="$(cpu_ticks "$1")"
  awk -v t=$((b - a)) -v hz="$hz" -v s="$2" 'BEGIN { printf "%.1f", 100 * t / hz / s }'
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
