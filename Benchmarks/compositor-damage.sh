#!/usr/bin/env bash
# What a compositor's work follows: a full-screen translucent window
# (Benchmarks/compositor: tarvo_damage_shapes) damages itself 30 times a
# second in one shape after another, one request per rectangle as an
# overlay window sends them, and the compositor's and the X server's CPU
# (percent of one core, /proc/<pid>/stat) is read over a span of each.
# Shapes: one small rectangle; 4, 12, 20 and 50 small ones anywhere on the
# screen; 50 in one 300x300 box; 50 in one 20-pixel row; the whole window.
# The same pixels moved in a shape with a larger extent cost a compositor
# that repaints the box around a window's damage (or the box around the
# whole frame's damage once it holds too many rectangles) more.
# TARVO_SHAPES="rows:10 rows:15 rows:16 rows:20" measures other shapes
# (rows:N: N rectangles each in a row of its own, as many as the server's
# region of them holds). TARVO_IDLE_WINDOWS=N maps N more full-screen
# translucent windows beside it that draw one small rectangle a second, as
# Tarvo's snow caps and winter ground do between growth steps: what a window
# that hardly changes costs a compositor on each of another window's frames.
#
#   Benchmarks/compositor-damage.sh [seconds] [desktops]
#   (desktops: "picom kwin mutter" by default; KWin and mutter on software
#    GL, llvmpipe, as Benchmarks/system-cost.sh runs them)
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib/bench.sh"
seconds="${1:-8}"
desktops="${2:-picom kwin mutter}"
shapes_bin="$bench_build/Benchmarks/compositor/tarvo_damage_shapes"
bench_need "$shapes_bin" "the benchmarks (compositor)"
bench_private compositor-damage

for desktop in $desktops; do
  bench_start_desktop "$desktop" "$scratch/wm.log" || exit 1
  idle_pids=()
  for _ in $(seq 1 "${TARVO_IDLE_WINDOWS:-0}"); do
    "$shapes_bin" small 1 >/dev/null 2>&1 &
    idle_pids+=($!)
  done
  echo
  echo "| $desktop, ${TARVO_IDLE_WINDOWS:-0} idle full-screen windows beside it: damage each frame, 30 a second | compositor | X server |"
  echo "|---|---|---|"
  for shape in ${TARVO_SHAPES:-small scattered:4 scattered:12 scattered:20 scattered:50 clustered:50 band:50 full}; do
    "$shapes_bin" "$shape" 30 >/dev/null 2>&1 &
    pid=$!
    sleep 3
    c0="$(cpu_ticks "$compositor_pid")"; x0="$(cpu_ticks "$xserver_pid")"
    sleep "$seconds"
    c1="$(cpu_ticks "$compositor_pid")"; x1="$(cpu_ticks "$xserver_pid")"
    stop_program "$pid"; pid=""
    echo "| $shape | $(cpu_percent "$c0" "$c1" "$seconds") | $(cpu_percent "$x0" "$x1" "$seconds") |"
    sleep 1
  done
  for p in "${idle_pids[@]}"; do stop_program "$p"; done
  desktop_stop
done
