#!/usr/bin/env bash
# What the picture under the snow costs a compositor. Tarvo's falling snow
# falls over its scene, a full-screen opaque desktop window; xsnow, in the
# other runs, falls over the bare root (black, nothing to draw). A compositor
# on software GL repaints the box around a frame's changes, here the whole
# screen, every window in it included, so each snow frame also repaints the
# scene beneath it. This measures that share: xsnow alone, xsnow over
# Tarvo's scene (`tarvo --effect clear`: the scene, and dust drawn once a
# second), Tarvo's scene alone, and `tarvo --effect snow`, in rounds on one
# desktop, percent of one core (program(s), X server, compositor, total).
#
#   Benchmarks/scene-under-snow.sh [seconds] [rounds] [desktops]
#   (desktops: "kwin mutter picom" by default; KWin and mutter on software
#    GL, as Benchmarks/system-cost.sh runs them)
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib/bench.sh"
seconds="${1:-12}"
rounds="${2:-2}"
desktops="${3:-kwin mutter picom}"
tarvo_bin="$bench_build/Sources/Tarvo/tarvo"
bench_need "$tarvo_bin" Tarvo
bench_find_xsnow
bench_refuse_network
bench_private scene-under-snow

# measure LABEL PIDS...: one row, the programs' CPU added up.
measure() {
  local label="$1" p0=0 p1=0 x0 x1 c0 c1 p
  shift
  for p in "$@"; do p0=$((p0 + $(cpu_ticks "$p"))); done
  x0="$(cpu_ticks "$xserver_pid")"; c0="$(cpu_ticks "$compositor_pid")"
  sleep "$seconds"
  for p in "$@"; do p1=$((p1 + $(cpu_ticks "$p"))); done
  x1="$(cpu_ticks "$xserver_pid")"; c1="$(cpu_ticks "$compositor_pid")"
  awk -v l="$label" -v p="$(cpu_percent "$p0" "$p1" "$seconds")" -v x="$(cpu_percent "$x0" "$x1" "$seconds")" \
    -v c="$(cpu_percent "$c0" "$c1" "$seconds")" \
    'BEGIN { printf "| %s | %.1f | %.1f | %.1f | %.1f |\n", l, p, x, c, p + x + c }'
}

# start NAME ARGS...: a program, waited on until it has warmed up; its pid
# in started.
start() {
  "$@" >/dev/null 2>&1 &
  started=$!
  sleep 8
}

for desktop in $desktops; do
  bench_start_desktop "$desktop" "$scratch/wm.log" || exit 1
  bench_cost_windows pids
  sleep 2
  echo
  echo "$desktop, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  echo "| run | programs | X server | compositor | total |"
  echo "|---|---|---|---|---|"
  for _ in $(seq 1 "$rounds"); do
    start "$xsnow_bin" -defaults; xsnow=$started
    measure "xsnow -defaults" "$xsnow"
    start "$tarvo_bin" --skip-onboarding --effect clear; scene=$started
    measure "xsnow -defaults over Tarvo's scene" "$xsnow" "$scene"
    stop_program "$xsnow"
    sleep 2
    measure "Tarvo's scene alone (\`--effect clear\`)" "$scene"
    stop_program "$scene"
    start "$tarvo_bin" --skip-onboarding --effect snow; snow=$started
    measure "tarvo --effect snow" "$snow"
    stop_program "$snow"
    sleep 1
  done
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  pids=()
  desktop_stop
done
