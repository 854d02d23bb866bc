#!/usr/bin/env bash
# Resident memory and GUI-thread stalls of a running Tarvo while its scene
# changes, for one or more builds in one sitting (before/after):
#
#   Benchmarks/scene-pictures.sh [SECONDS] [BUILD_DIR...]
#
# On a private 1920x1080 display (openbox + picom, two ordinary windows), for
# every build and for `--snow` and `--effect clear`: Tarvo starts with a fresh
# home and the stall watch preloaded (Benchmarks/stallwatch), settles for
# 15 s, runs SECONDS (default 20) and its resident memory is read; then the
# settings window's Scenes tab opens and a scene card is clicked every 4 s,
# six times, and the resident memory is read again, and once more after the
# settings window was closed. The longest stalls are those the watch saw
# in the steady stretch and during the scene changes (the settings window's
# own opening is left out: it is start-up of a window, not steady running).
# A screenshot after the last change is left in /tmp/tarvo-scene-change.png,
# the stall watch's log of the last run of each kind in
# /tmp/tarvo-scene-stalls-<switches>.txt (its last line: the stretches).
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib/bench.sh"
seconds="${1:-20}"
shift || true
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("$bench_build")
for b in "${builds[@]}"; do
  bench_need "$b/Sources/Tarvo/tarvo" Tarvo
  bench_need "$b/Benchmarks/stallwatch/libtarvo_stall_watch.so" "the stall watch"
done
bench_refuse_network

scratch="$(mktemp -d /tmp/tarvo-scenes-XXXXXX)"
pid=""
extra_pids=()
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  local p
  for p in "${extra_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${extra_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  desktop_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
trap "exit 130" INT TERM

export XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fresh_home() {
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
  export XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache"
  rm -rf "$HOME" && mkdir -p "$HOME" "$XDG_CONFIG_HOME"
}

now_ms() { date +%s%3N; }

# The settings window's id once it is mapped, or nothing after 30 s.
settings_window() {
  local i w
  for i in $(seq 1 300); do
    w="$(xdotool search --onlyvisible --pid "$pid" --name "^Tarvo Settings$" 2>/dev/null | head -1 || true)"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
}

click_at() {
  xdotool mousemove "$1" "$2" >/dev/null 2>&1 || true
  sleep 0.3
  xdotool click 1 >/dev/null 2>&1 || true
}

# The longest stall logged between two times (ms since the application).
longest() {
  awk -v from="$2" -v to="$3" '$1 == "stall" && $4 >= from && $4 < to { if ($2 > m) m = $2 } END { print m + 0 }' "$1"
}

run_once() {
  local bin="$1/Sources/Tarvo/tarvo" watch="$1/Benchmarks/stallwatch/libtarvo_stall_watch.so"
  local build="$1" label="$2"; shift 2
  local log="$scratch/stalls.txt" t0 steady_from steady_to change_from change_to rss_steady rss_after rss_closed w
  fresh_home
  : >"$log"
  t0="$(now_ms)"
  TARVO_STALL_LOG="$log" LD_PRELOAD="$watch" "$bin" --skip-onboarding --settings-tab 2 "$@" >"$scratch/out.txt" 2>&1 &
  pid=$!
  sleep 15
  steady_from=$(( $(now_ms) - t0 ))
  sleep "$seconds"
  steady_to=$(( $(now_ms) - t0 ))
  rss_steady="$(rss_kb "$pid")"

  # A second launch asks the running one to open its settings (on the tab
  # the first was given).
  "$bin" >/dev/null 2>&1 || true
  w="$(settings_window)"
  if [ -z "$w" ]; then
    echo "$label: the settings window did not open" >&2
    stop_program "$pid"; pid=""
    return 1
  fi
  # The Scenes tab (the window opens in the middle of the screen; screen
  # coordinates).
  click_at 933 280
  sleep 6
  change_from=$(( $(now_ms) - t0 ))
  local x y i
  # Cards of the Scenes pane, four to a row, visited in turn from the
  # second (the first is the scene shown).
  for i in 1 2 3 4 5 6; do
    click_at $(( 620 + (i % 4) * 215 )) $(( 495 + (i / 4) * 141 ))
    sleep 4
  done
  change_to=$(( $(now_ms) - t0 ))
  rss_after="$(rss_kb "$pid")"
  # The settings window's close button; then the desktop as left.
  click_at 1421 219
  sleep 5
  rss_closed="$(rss_kb "$pid")"
  import -window root /tmp/tarvo-scene-change.png 2>/dev/null || true
  stop_program "$pid"; pid=""
  cp "$log" "/tmp/tarvo-scene-stalls-${label// /}.txt"
  echo "$steady_from $steady_to $change_from $change_to" >>"/tmp/tarvo-scene-stalls-${label// /}.txt"
  printf '| %s | %s | %d MB | %d MB | %d MB | %s ms | %s ms |\n' "$build" "$label" $(( rss_steady / 1024 )) \
    $(( rss_after / 1024 )) $(( rss_closed / 1024 )) "$(longest "$log" "$steady_from" "$steady_to")" \
    "$(longest "$log" "$change_from" "$change_to")"
}

desktop_start yes
# Two ordinary windows, clear of the settings window's scene cards.
xmessage -geometry 400x150+40+860 "An ordinary window" >/dev/null 2>&1 &
extra_pids+=($!)
xmessage -geometry 400x150+1480+860 "Another ordinary window" >/dev/null 2>&1 &
extra_pids+=($!)
sleep 1

echo "| build | run | resident, steady | after 6 scene changes | settings closed | longest stall, steady | longest stall, scene changes |"
echo "|---|---|---|---|---|---|---|"
for b in "${builds[@]}"; do
  run_once "$b" "--snow" --snow
  run_once "$b" "--effect clear" --effect clear
done
