#!/usr/bin/env bash
# The GUI thread's longest stretches away from its event queue, in every kind
# of running, for one or more builds in one sitting (before/after):
#
#   Benchmarks/stalls.sh [BUILD_DIR...]
#
# The stall watch (Benchmarks/stallwatch, the last build's) is preloaded
# into Tarvo. For every
# stretch in which a probe posted to the GUI thread waited 20 ms or more it
# logs the wait (wall clock) and the CPU time the GUI thread itself spent in
# that stretch ("busy"). On a loaded machine the wait also holds time the
# thread was ready but had no CPU; the busy time is the program's own work,
# whatever the load, so that is the figure held against the 50 ms target.
#
# On a private 1920x1080 display (openbox + picom, two ordinary windows), a
# fresh home and no network, each build runs:
#  - `--snow`: start-up (the first 5 s); steady running (15 s to 35 s);
#    a pointer pass along the snow on both windows' title bars and the
#    screen bottom (bench_brush_snow) and the 10 s
#    after it (the caps brushed and growing back); every toy dragged a
#    little way in turn; then the settings window opens on its Scenes tab
#    (not counted: a window's start-up) and six scenes are chosen, 4 s
#    apart; then its Effects tab and six effects chosen, 4 s apart (the
#    sleigh's first flight, two minutes after the start, falls in this
#    phase);
#  - `--effect clear`: start-up and steady running (15 s to 35 s).
# Each phase prints its longest busy stretch and, beside it, its longest
# wait and the longest time the GUI thread spent blocked in one stretch
# (neither working nor waiting for a CPU: in a system call, on the X server,
# on a lock; "-" where the kernel keeps no count of the waiting for a CPU). Screenshots of the last build are left in /tmp/tarvo-stalls-*.png,
# the watch's logs in /tmp/tarvo-stalls-<build>-<switches>.txt with the
# phases' bounds (wall-clock ms, as the log's first line) at the end.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib/bench.sh"
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("$bench_build")
for b in "${builds[@]}"; do
  bench_need "$b/Sources/Tarvo/tarvo" Tarvo
done
# One watch measures every build alike: the last build's.
watch="${builds[${#builds[@]}-1]}/Benchmarks/stallwatch/libtarvo_stall_watch.so"
[ -f "$watch" ] || { echo "Build the stall watch first: $watch is missing." >&2; exit 1; }
bench_refuse_network

bench_private stalls

# Phases of the current run: "from to name", wall-clock ms.
phases=()
phase_from=0
begin_phase() { phase_from="$(now_ms)"; }
end_phase() { phases+=("$phase_from $(now_ms) $1"); }

# "busy wait blocked": the longest busy stretch, the longest wait and the
# longest blocked time of the stretches that began between two wall-clock
# times. The log counts from the application object,
# whose wall-clock time is its first line.
worst() {
  awk -v from="$2" -v to="$3" '$1 == "clock" { c = $2 }
    $1 == "stall" && c + $4 >= from && c + $4 < to {
      if ($6 > b) b = $6
      if ($2 > w) w = $2
      if ($8 == "" || $8 < 0) unknown = 1
      else if ($2 - $6 - $8 > k) k = $2 - $6 - $8
    } END { printf "%d %d %s\n", b, w, unknown ? "-" : (k + 0) " ms" }' "$1"
}

# Every toy's panel pressed at its middle, dragged 120 px aside and back in
# small steps, and let go.
drag_toys() {
  local w x y width height cx cy i
  for w in $(xdotool search --onlyvisible --pid "$pid" --name "^Tarvo Toy " 2>/dev/null); do
    read -r x y width height < <(xwininfo -id "$w" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $4 }
      /Absolute upper-left Y:/ { y = $4 } /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }')
    [ -n "$width" ] || continue
    cx=$(( x + width / 2 )); cy=$(( y + height * 2 / 3 ))
    xdotool mousemove "$cx" "$cy" mousedown 1 >/dev/null 2>&1 || true
    for i in $(seq 10 10 120) $(seq 110 -10 0); do
      xdotool mousemove $(( cx + i )) "$cy" >/dev/null 2>&1 || true
      sleep 0.02
    done
    xdotool mouseup 1 >/dev/null 2>&1 || true
    sleep 1
  done
}

run_once() {
  local build="$1" label="$2"; shift 2
  local bin="$build/Sources/Tarvo/tarvo"
  local log="$scratch/stalls.txt" w i name from to busy wait t0
  local tag
  tag="$(basename "$(dirname "$build")")-$(basename "$build")-${label// /}"
  tag="${tag//\//_}"
  bench_fresh_home
  : >"$log"
  phases=()
  t0="$(now_ms)"
  TARVO_STALL_LOG="$log" LD_PRELOAD="$watch" "$bin" --skip-onboarding --settings-tab 2 "$@" >"$scratch/out.txt" 2>&1 &
  pid=$!
  phases+=("$t0 $(( t0 + 5000 )) start-up")
  sleep 15
  begin_phase; sleep 20; end_phase "steady"
  if [ "$label" = "--snow" ]; then
    import -window root "/tmp/tarvo-stalls-snow.png" 2>/dev/null || true
    begin_phase; bench_brush_snow; sleep 10; end_phase "caps brushed"
    begin_phase; drag_toys; sleep 2; end_phase "toys dragged"
    # A second launch asks the running one to open its settings (on the
    # tab the first was given).
    "$bin" >/dev/null 2>&1 || true
    w="$(settings_window)"
    if [ -n "$w" ]; then
      click_at 933 280
      sleep 6
      begin_phase
      # The Scenes pane's cards, four to a row, from the second.
      for i in 1 2 3 4 5 6; do
        click_at $(( 620 + (i % 4) * 215 )) $(( 495 + (i / 4) * 141 ))
        sleep 4
      done
      end_phase "scene changes"
      import -window root "/tmp/tarvo-stalls-scene.png" 2>/dev/null || true
      # The Effects tab, then its tiles: rain, storm, mist, leaves, clouds
      # and snow again.
      click_at 1001 280
      sleep 4
      begin_phase
      for i in "1160 489" "730 541" "1160 541" "730 593" "1160 645" "730 489"; do
        click_at ${i% *} ${i#* }
        sleep 4
      done
      end_phase "weather changes"
      import -window root "/tmp/tarvo-stalls-weather.png" 2>/dev/null || true
    else
      echo "$label: the settings window did not open" >&2
    fi
  fi
  stop_program "$pid"; pid=""
  cp "$log" "/tmp/tarvo-stalls-$tag.txt"
  for i in "${phases[@]}"; do
    read -r from to name <<<"$i"
    echo "phase $name $from $to" >>"/tmp/tarvo-stalls-$tag.txt"
    read -r busy wait blocked < <(worst "$log" "$from" "$to")
    printf '| %s | %s | %s | %d ms | %d ms | %s |\n' "$build" "$label" "$name" "$busy" "$wait" "$blocked"
  done
}

desktop_start yes
bench_two_windows

echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo
echo "| build | run | phase | longest busy stretch | longest wait | longest blocked |"
echo "|---|---|---|---|---|---|"
for b in "${builds[@]}"; do
  run_once "$b" "--snow" --snow
  run_once "$b" "--effect clear" --effect clear
done
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Target: no busy stretch over 50 ms in steady running (every phase but start-up); start-up aims under 50 ms too."
