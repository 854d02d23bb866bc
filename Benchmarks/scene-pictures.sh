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
# six times, and the resident memory is read again; then its Effects tab
# opens and every effect is chosen in turn, 4 s each, ending on the one
# the run started with, and the resident memory is read again, and once
# more after the settings window was closed (5 s later). Then the settings window opens
# again (on the Scenes tab it was left on) and closes again, and the resident
# memory is read each time. With gdb at hand, the last column is the resident
# memory after the process was made to call malloc_trim(0) once closed: what
# giving freed memory back to the system would change. The longest stalls
# are those the watch saw in the steady stretch, during the scene changes
# and during the reopening (the settings window's first opening is left
# out: it is start-up of a window, not steady running); the last column is
# the most CPU time the GUI thread spent in one stretch during that first
# opening (from the second launch until 1 s after the window is mapped).
# TARVO_SKIP="clear welcome" leaves out the `--effect clear` runs and the
# welcome window ("snow" the `--snow` runs).
# Then, for every build, the welcome window (`--force-onboarding --effect
# clear`, fresh home): resident memory 12 s after start with the window
# open, three scene changes from its pop-up 4 s apart (longest stall), and
# resident memory 8 s after "Start Tarvo" closed it.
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

bench_private scenes

# The longest stall logged between two times (ms since the application).
longest() {
  awk -v from="$2" -v to="$3" '$1 == "stall" && $4 >= from && $4 < to { if ($2 > m) m = $2 } END { print m + 0 }' "$1"
}

# The most CPU time the GUI thread itself spent in one logged stretch
# between two times: its own work, whatever the load.
longest_busy() {
  awk -v from="$2" -v to="$3" '$1 == "stall" && $4 >= from && $4 < to { if ($6 > m) m = $6 } END { print m + 0 }' "$1"
}

run_once() {
  local bin="$1/Sources/Tarvo/tarvo" watch="$1/Benchmarks/stallwatch/libtarvo_stall_watch.so"
  local build="$1" last_tile="$2" label="$3"; shift 3
  local log="$scratch/stalls.txt" t0 steady_from steady_to change_from change_to rss_steady rss_after rss_closed w
  local reopen_from reopen_to rss_reopened rss_closed2 rss_trimmed="-" open_from open_to rss_effects
  bench_fresh_home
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
  open_from=$(( $(now_ms) - t0 ))
  "$bin" >/dev/null 2>&1 || true
  w="$(settings_window)"
  sleep 1
  open_to=$(( $(now_ms) - t0 ))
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
  # The Effects tab; its tiles in two columns: snow, rain / storm, mist /
  # leaves, petals / fireflies, clouds / clear. Every effect but the first
  # of the run, then that one again.
  click_at 1001 280
  sleep 3
  for i in "1160 489" "730 541" "1160 541" "730 593" "1160 593" "730 645" "1160 645" "730 697" "730 489"; do
    [ "$i" = "$last_tile" ] && continue
    click_at ${i% *} ${i#* }
    sleep 4
  done
  click_at ${last_tile% *} ${last_tile#* }
  sleep 4
  rss_effects="$(rss_kb "$pid")"
  # The settings window's close button; then the desktop as left.
  click_at 1421 219
  sleep 5
  rss_closed="$(rss_kb "$pid")"
  import -window root /tmp/tarvo-scene-change.png 2>/dev/null || true

  # Open again: the cards' pictures come back off the GUI thread.
  reopen_from=$(( $(now_ms) - t0 ))
  "$bin" >/dev/null 2>&1 || true
  w="$(settings_window)"
  sleep 4
  reopen_to=$(( $(now_ms) - t0 ))
  rss_reopened="$(rss_kb "$pid")"
  import -window root /tmp/tarvo-scene-reopened.png 2>/dev/null || true
  click_at 1421 219
  sleep 5
  rss_closed2="$(rss_kb "$pid")"
  if command -v gdb >/dev/null 2>&1 &&
    gdb -p "$pid" -batch -ex 'call (int) malloc_trim(0)' >/dev/null 2>&1; then
    sleep 1
    rss_trimmed="$(( $(rss_kb "$pid") / 1024 )) MB"
  fi
  stop_program "$pid"; pid=""
  cp "$log" "/tmp/tarvo-scene-stalls-${label// /}.txt"
  echo "$steady_from $steady_to $change_from $change_to $reopen_from $reopen_to" \
    >>"/tmp/tarvo-scene-stalls-${label// /}.txt"
  printf '| %s | %s | %d MB | %d MB | %d MB | %d MB | %d MB | %d MB | %s | %s ms | %s ms | %s ms | %s ms |\n' "$build" "$label" \
    $(( rss_steady / 1024 )) $(( rss_after / 1024 )) $(( rss_effects / 1024 )) $(( rss_closed / 1024 )) $(( rss_reopened / 1024 )) \
    $(( rss_closed2 / 1024 )) "$rss_trimmed" "$(longest "$log" "$steady_from" "$steady_to")" \
    "$(longest "$log" "$change_from" "$change_to")" "$(longest "$log" "$reopen_from" "$reopen_to")" \
    "$(longest_busy "$log" "$open_from" "$open_to")"
}

# The welcome window: its scene pop-up, three scenes on, then Start.
welcome_once() {
  local bin="$1/Sources/Tarvo/tarvo" watch="$1/Benchmarks/stallwatch/libtarvo_stall_watch.so" build="$1"
  local log="$scratch/stalls.txt" t0 change_from change_to rss_open rss_changed rss_started i
  bench_fresh_home
  : >"$log"
  t0="$(now_ms)"
  TARVO_STALL_LOG="$log" LD_PRELOAD="$watch" "$bin" --force-onboarding --effect clear >"$scratch/out.txt" 2>&1 &
  pid=$!
  sleep 12
  rss_open="$(rss_kb "$pid")"
  change_from=$(( $(now_ms) - t0 ))
  # The pop-up of the window centred on the screen: open it, next scene.
  for i in 1 2 3; do
    click_at 1146 604
    sleep 0.5
    xdotool key Down >/dev/null 2>&1 || true
    sleep 0.3
    xdotool key Return >/dev/null 2>&1 || true
    sleep 3
  done
  change_to=$(( $(now_ms) - t0 ))
  rss_changed="$(rss_kb "$pid")"
  import -window root /tmp/tarvo-welcome-scene.png 2>/dev/null || true
  # "Start Tarvo".
  click_at 1072 642
  sleep 8
  rss_started="$(rss_kb "$pid")"
  stop_program "$pid"; pid=""
  printf '| %s | %d MB | %d MB | %d MB | %s ms |\n' "$build" $(( rss_open / 1024 )) $(( rss_changed / 1024 )) \
    $(( rss_started / 1024 )) "$(longest "$log" "$change_from" "$change_to")"
}

desktop_start yes
bench_two_windows

echo "| build | run | resident, steady | after 6 scene changes | after every effect | settings closed | reopened | closed again |" \
  "closed, after malloc_trim | longest stall, steady | longest stall, scene changes | longest stall, reopening |" \
  "GUI-thread work in one stretch, first opening |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
for b in "${builds[@]}"; do
  [[ " ${TARVO_SKIP:-} " == *" snow "* ]] || run_once "$b" "730 489" "--snow" --snow
  [[ " ${TARVO_SKIP:-} " == *" clear "* ]] || run_once "$b" "730 697" "--effect clear" --effect clear
done

echo
echo "| build | resident, welcome window open | after 3 scene changes | after Start | longest stall, scene changes |"
echo "|---|---|---|---|---|"
[[ " ${TARVO_SKIP:-} " == *" welcome "* ]] && exit 0
for b in "${builds[@]}"; do
  welcome_once "$b"
done
