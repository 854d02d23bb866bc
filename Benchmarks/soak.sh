#!/usr/bin/env bash
# Soak: Tarvo on the test display for a given time while the desktop around it
# keeps changing: ordinary windows opening, moving and closing, a window going
# full-screen and back, the screen saver pausing and resuming everything.
# Samples Tarvo's resident memory and CPU every 5 s and prints the memory
# growth after the first minute and whether every scene and weather window is
# still viewable at the screen's size and place at the end.
#
# Before the long run, each weather effect runs for a short phase of its own
# (Tarvo's settings are not changed from outside while it runs, so the effect
# is chosen with --effect at each start), with the same window check.
#
#   Benchmarks/soak.sh [minutes] [seconds per effect]   (TARVO_BUILD_DIR selects the build)
#
# The display is Xorg with the dummy video driver, so the soak also changes
# the screen size and adds and removes a second monitor (xrandr); where that
# server cannot start, Xvfb stands in and the screen changes are skipped.
set -uo pipefail
minutes="${1:-10}"
effect_seconds="${2:-8}"
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/winter/common.sh"

desktop_start yes xorg 2>/dev/null || desktop_start yes
audio_start >/dev/null 2>&1 || true
status=0

echo "== effects, ${effect_seconds} s each"
for effect in snow rain storm mist leaves petals fireflies clouds clear; do
  if ! start_tarvo --effect "$effect"; then
    echo "$effect: did not start"; status=1; continue
  fi
  sleep "$effect_seconds"
  if ! kill -0 "$tarvo_pid" 2>/dev/null; then
    echo "$effect: Tarvo ended early"; status=1; tarvo_pid=""; continue
  fi
  bad="$(misplaced_surfaces)"
  printf '%-8s rss %6d kB  %s\n' "$effect" "$(rss_kb "$tarvo_pid")" "${bad:-surfaces in place}"
  [ -n "$bad" ] && status=1
  stop_tarvo
done

echo "== soak, $minutes min"
start_tarvo --snow || exit 1
samples="$scratch/samples.txt"
: >"$samples"
end=$(( $(date +%s) + minutes * 60 ))
begin=$(date +%s)
last_ticks="$(cpu_ticks "$tarvo_pid")"
step=0
windows=()
rng=12345
# next_random N: a number below N in $r (not echoed: a command substitution
# would run it in a subshell and the sequence would never advance).
next_random() { rng=$(( (rng * 1103515245 + 12345) % 2147483648 )); r=$(( rng % $1 )); }
xrandr_works=no
while [ "$(date +%s)" -lt "$end" ]; do
  step=$((step + 1))
  case $((step % 12)) in
    1|4|7)
      next_random 400; w=$((300 + r)); next_random 200; h=$((150 + r)); next_random 1400; x=$r; next_random 700; y=$r
      xmessage -title "soak $step" -geometry "${w}x${h}+${x}+${y}" "soak $step" &
      windows+=($!) ;;
    2|5|8)
      id="$(xdotool search --name "soak" 2>/dev/null | head -1)"
      next_random 1500; x=$r; next_random 800; y=$r
      [ -n "$id" ] && xdotool windowmove "$id" "$x" "$y" 2>/dev/null ;;
    3|9)
      if [ "${#windows[@]}" -gt 0 ]; then kill "${windows[0]}" 2>/dev/null; wait "${windows[0]}" 2>/dev/null; windows=("${windows[@]:1}"); fi ;;
    6)
      # Screens asleep and awake again: everything pauses and resumes.
      xset s activate; sleep 2; xset s reset ;;
    10)
      id="$(xdotool search --name "soak" 2>/dev/null | head -1)"
      if [ -n "$id" ]; then
        wmctrl -i -r "$id" -b add,fullscreen 2>/dev/null; sleep 2; wmctrl -i -r "$id" -b remove,fullscreen 2>/dev/null
      fi ;;
    11)
      primary="$(xrandr | awk '/ connected/ { print $1; exit }')"
      second="$(xrandr | awk '/ disconnected/ { print $1; exit }')"
      if [ -n "$second" ] && xrandr --output "$primary" --mode 1280x800 2>/dev/null; then
        xrandr_works=yes
        sleep 1
        xrandr --addmode "$second" 1024x768 2>/dev/null
        xrandr --output "$second" --mode 1024x768 --right-of "$primary" 2>/dev/null; sleep 1.5
        bad="$(misplaced_surfaces)"; [ -n "$bad" ] && { echo "after xrandr: $bad"; status=1; }
        xrandr --output "$second" --off --output "$primary" --mode 1920x1080; sleep 1
      fi ;;
  esac
  sleep 4
  now=$(date +%s)
  ticks="$(cpu_ticks "$tarvo_pid")"
  echo "$((now - begin)) $(rss_kb "$tarvo_pid") $((ticks - last_ticks))" >>"$samples"
  last_ticks=$ticks
  if ! kill -0 "$tarvo_pid" 2>/dev/null; then
    echo "Tarvo ended during the soak"; tarvo_pid=""; status=1; break
  fi
done
for pid in "${windows[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
sleep 2

awk -v hz="$ticks_per_second" '
  { t[NR] = $1; r[NR] = $2; c += $3 }
  END {
    if (NR < 2) { print "too few samples"; exit }
    base = 0; for (i = 1; i <= NR; i++) if (t[i] >= 60) { base = r[i]; break }
    if (base == 0) base = r[1]
    last = r[NR]; maxr = 0; for (i = 1; i <= NR; i++) if (r[i] > maxr) maxr = r[i]
    printf "samples %d over %d s; rss after 1 min %.1f MB, at the end %.1f MB, peak %.1f MB\n", NR, t[NR], base/1024, last/1024, maxr/1024
    printf "memory growth after warm-up: %.2f MB\n", (last - base) / 1024
    # A step early on that then stays flat is a cache filling up; a leak keeps climbing.
    half = 0; for (i = 1; i <= NR; i++) if (t[i] >= t[NR] / 2) { half = r[i]; break }
    printf "memory growth over the second half: %.2f MB\n", (last - half) / 1024
    printf "mean CPU %.2f %% of one core\n", 100 * c / hz / t[NR]
  }' "$samples"
# Where the memory is at the end: the heap, and mappings of their own.
awk '/^[0-9a-f]+-/ { name = $6 } /^Rss:/ { if (name == "[heap]") heap += $2; else if (name == "") anon += $2 }
  END { printf "at the end: heap %.1f MB, other anonymous memory %.1f MB\n", heap / 1024, anon / 1024 }' \
  "/proc/$tarvo_pid/smaps" 2>/dev/null
[ "$xrandr_works" = yes ] || echo "screen size changes: skipped (this display server offers no second mode)"
bad="$(misplaced_surfaces)"
if [ -z "$bad" ] && [ -n "$tarvo_pid" ]; then
  echo "end: every monitor has its scene and weather window at its size and place"
else
  echo "end: misplaced or missing surfaces:"; echo "$bad"; status=1
fi
exit $status
