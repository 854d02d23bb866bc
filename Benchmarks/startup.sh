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
map_watch="$build/Benchmarks/mapwatch/tarvo_map_watch"
ask_lib="$build/Benchmarks/mapwatch/libtarvo_map_ask.so"
for needed in "$watch_lib" "$bare_bin" "$map_watch" "$ask_lib"; do
  if [ ! -f "$needed" ]; then
    echo "Build the benchmarks first: $needed is missing." >&2
    exit 1
  fi
done
for dir in "${builds[@]}"; do
  bench_need "$dir/Sources/Tarvo/tarvo" "Tarvo in $dir"
done
# Tarvo asks for a forecast at start; every request goes to a proxy that
# refuses, so nothing leaves the machine.
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 all_proxy=http://127.0.0.1:9
unset no_proxy NO_PROXY

now_ms() { date +%s%3N; }

fresh_home() {
  rm -rf "$HOME" && mkdir -p "$HOME" "$XDG_CONFIG_HOME"
}

maps="$scratch/maps.txt"
asks="$scratch/asks.txt"

# Matchers over tarvo_map_watch's lines
# ("<ms> map <window> <override-redirect> <w>x<h> <pid> "<name>""): each
# prints the time and window of the first map of PID's window that is ...
# ... the popup: an override-redirect window without a title of its own
# (named after the application, as Qt names such windows), bigger than the
# tray icon's own window (one too until the tray embeds it);
popup_map() {
  awk -v pid="$1" -v t0="$2" '$1 >= t0 && $2 == "map" && $4 == 1 && $6 == pid && ($7 == "\"\"" || $7 == "\"Tarvo\"") {
      split($5, size, "x"); if (size[1] >= 100 && size[2] >= 100) { print $1, $3; exit } }' "$maps"
}
# ... a window of that title (any process when PID is "-").
titled_map() {
  awk -v pid="$1" -v t0="$2" -v name="\"$3\"" '$1 >= t0 && $2 == "map" && (pid == "-" || $6 == pid) {
      title = $0; sub(/^[^"]*/, "", title); if (title == name) { print $1, $3; exit } }' "$maps"
}

# time_to MATCH ARG -- COMMAND...: "<ms from exec to the map> <ms of it
# after the program asked for it>" for the first window `MATCH <its pid> <t0>
# ARG` finds, or "none -" after 20 s; the program is then stopped.
time_to() {
  local match="$1" arg="$2" pid t0 found="" asked result="none -"
  shift 3
  : >"$asks"
  t0="$(now_ms)"
  TARVO_MAP_LOG="$asks" LD_PRELOAD="$ask_lib" "$@" >/dev/null 2>&1 &
  pid=$!
  while [ $(( $(now_ms) - t0 )) -lt 20000 ]; do
    found="$("$match" "$pid" "$t0" "$arg")"
    [ -n "$found" ] && break
    sleep 0.05
  done
  stop_program "$pid"
  if [ -n "$found" ]; then
    set -- $found
    asked="$(awk -v w="$2" '$2 == "ask" && $3 == w { print $1; exit }' "$asks")"
    result="$(( $1 - t0 )) $([ -n "$asked" ] && echo $(( $1 - asked )) || echo -)"
  fi
  echo "$result"
}

bare_titled() { titled_map - "$2" "$3"; }
tarvo_titled() { titled_map "$1" "$2" "$3"; }
popup_of() { popup_map "$1" "$2"; }

# "<ms> <window manager's ms>" until each window is mapped, or "none -".
welcome_once() { fresh_home; time_to tarvo_titled "Welcome to Tarvo" -- "$1" --force-onboarding --snow; }
bare_once() { time_to bare_titled "Bare Qt window" -- "$bare_bin"; }
menu_once() { fresh_home; time_to popup_of - -- "$1" --skip-onboarding --snow --show-menu; }

# stalls_once TARVO: "<longest in the first 5 s> <longest after>" in
# milliseconds, from a run of 5 + steady seconds.
stalls_once() {
  local pid log="$scratch/stalls.txt"
  fresh_home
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
"$map_watch" >"$maps" 2>/dev/null &
extra_pids+=($!)
until grep -q '^ready' "$maps" 2>/dev/null; do sleep 0.05; done
xmessage -geometry 700x260+260+300 "An ordinary window" >/dev/null 2>&1 &
extra_pids+=($!)
xmessage -geometry 600x220+1100+560 "Another ordinary window" >/dev/null 2>&1 &
extra_pids+=($!)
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
    read -r bare bare_wm < <(bare_once)
    read -r welcome welcome_wm < <(welcome_once "$tarvo")
    read -r menu menu_wm < <(menu_once "$tarvo")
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
