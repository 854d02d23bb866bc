#!/usr/bin/env bash
# How soon Tarvo shows its first window, and how long its GUI thread is ever
# kept from its event queue.
#
# On the test display (Xvfb 1920x1080, openbox + picom, two ordinary windows,
# so the snow world has windows to cover), each run from a fresh home:
#  - welcome: `tarvo --force-onboarding --snow`, milliseconds from exec until
#    the welcome window is mapped;
#  - menu: `tarvo --skip-onboarding --snow --show-menu` with a tray running,
#    milliseconds until the menu's popup is mapped;
#  - bare: the yardstick, build/Benchmarks/bare/tarvo_bare_window, the
#    plainest Qt program with a window: milliseconds until it is mapped. On
#    a loaded machine every start is slower; the ratio of Tarvo's window to
#    this one says how much of it is Tarvo's own;
#  - stalls: `tarvo --skip-onboarding --snow` with the GUI-thread watchdog
#    preloaded (build/Benchmarks/stallwatch), the longest stall in the first
#    5 s (start-up: the desktop is built then) and the longest afterwards
#    (steady running).
#
# A window counts as mapped at the X server's MapNotify for it, as
# build/Benchmarks/mapwatch/tarvo_map_watch hears it; the program's own
# request to map it is noted by a preloaded library (tarvo_map_ask), so
# each figure is also given as "asked + the window manager's share", the
# part between the program's request and the map.
#
#   Benchmarks/startup.sh [runs] [steady seconds]
#   (TARVO_BUILD_DIR selects the build; TARVO_BUILD_DIRS, several builds
#   separated by spaces, times each of them in every run, in turn; the
#   tools come from TARVO_BUILD_DIR's build)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-3}"
steady="${2:-20}"

source "$here/Benchmarks/winter/common.sh"
builds=(${TARVO_BUILD_DIRS:-$build})
watch_lib="$build/Benchmarks/stallwatch/libtarvo_stall_watch.so"
bare_bin="${TARVO_BARE_WINDOW:-$build/Benchmarks/bare/tarvo_bare_window}"
for needed in "$watch_lib" "$bare_bin"; do
  if [ ! -f "$needed" ]; then
    echo "Build the benchmarks first: $needed is missing." >&2
    exit 1
  fi
done
for dir in "${builds[@]}"; do
  bench_need "$dir/Sources/Tarvo/tarvo" "Tarvo in $dir"
done
bench_refuse_network

# "<ms> <window manager's ms> <asked, from its start>" until the bare window is mapped, or "none - -"
# (welcome_once and menu_once time Tarvo's windows).
bare_once() { time_to bare_titled "Bare Qt window" -- "$bare_bin"; }

# stalls_once TARVO: "<longest in the first 5 s> <longest after>" in
# milliseconds, from a run of 5 + steady seconds.
stalls_once() {
  local pid log="$scratch/stalls.txt"
  bench_fresh_home
  : >"$log"
  TARVO_STALL_LOG="$log" LD_PRELOAD="$watch_lib" "$1" --skip-onboarding --snow >/dev/null 2>&1 &
  pid=$!
  sleep $(( 5 + steady ))
  stop_program "$pid"
  awk '$1 == "stall" { if ($4 < 5000) { if ($2 > a) a = $2 } else { if ($2 > b) b = $2 } }
       END { printf "%d %d\n", a, b }' "$log"
  cp "$log" "$scratch/stalls-last.txt"
}

desktop_start yes
bench_watch_maps extra_pids
bench_cost_windows extra_pids
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
extra_pids+=($!)
sleep 1

# "N ms (W)": N from exec to the map, W of it the window manager's.
shown() { [ "$1" = none ] && echo "none" || echo "$1 ms ($2)"; }

echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo
echo "| run | build | bare Qt window | welcome window | --show-menu popup | longest stall, first 5 s | longest stall, then ${steady} s |"
echo "|---|---|---|---|---|---|---|"
for run in $(seq 1 "$runs"); do
  # Every other run takes the builds in the opposite order, so that a load
  # that rises or falls during a run favours none of them.
  order=("${builds[@]}")
  if [ $(( run % 2 )) -eq 0 ]; then
    order=()
    for (( i = ${#builds[@]} - 1; i >= 0; i-- )); do order+=("${builds[$i]}"); done
  fi
  for dir in "${order[@]}"; do
    tarvo="$dir/Sources/Tarvo/tarvo"
    read -r bare bare_wm _ < <(bare_once)
    read -r welcome welcome_wm _ < <(welcome_once "$tarvo")
    read -r menu menu_wm _ < <(menu_once "$tarvo")
    read -r early late < <(stalls_once "$tarvo")
    echo "| $run | $(basename "$dir") | $(shown "$bare" "$bare_wm") | $(shown "$welcome" "$welcome_wm") | $(shown "$menu" "$menu_wm") | $early ms | $late ms |"
  done
done
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Milliseconds from exec until the X server maps the window; in brackets the part after the program asked"
echo "for the map (the window manager's)."
echo "Targets: welcome window within 700 ms, popup within 1400 ms, no stall over 50 ms in steady running."
echo "Stalls of the last run (20 ms or more; ms since the application object):"
sed 's/^/  /' "$scratch/stalls-last.txt"
