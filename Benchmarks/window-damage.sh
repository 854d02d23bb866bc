#!/usr/bin/env bash
# What each of Tarvo's windows sends while nothing on it changes: pushes (a
# distinct window and server time in the DAMAGE events, Benchmarks/damagewatch)
# and pixels per second of every Tarvo window, heard from outside over a span
# of steady `tarvo --skip-onboarding --snow` once the ground has settled (its
# snow grows to full depth in 45 s at full intensity), the pointer still; then
# the size of each window and whether it is mapped. With TARVO_BEFORE_BUILD
# set to another build, that build is measured first, in the same run.
#
#   Benchmarks/window-damage.sh [seconds] [settle seconds] [desktops]
#   (desktops: "picom kwin" by default; TARVO_BUILD_DIR selects the build)
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib/bench.sh"
seconds="${1:-20}"
settle="${2:-60}"
desktops="${3:-picom kwin}"
damage_watch="$bench_build/Benchmarks/damagewatch/tarvo_damage_watch"
bench_need "$damage_watch" "the benchmarks (damagewatch)"
bench_private window-damage

builds=()
[ -n "${TARVO_BEFORE_BUILD:-}" ] && builds+=("before:$TARVO_BEFORE_BUILD/Sources/Tarvo/tarvo")
builds+=("now:$bench_build/Sources/Tarvo/tarvo")

for desktop in $desktops; do
  bench_start_desktop "$desktop" "$scratch/wm.log" || exit 1
  echo
  echo "| $desktop: $seconds s of steady --snow after $settle s | window | size | pushes/s | pixels/s |"
  echo "|---|---|---|---|---|"
  for entry in "${builds[@]}"; do
    label="${entry%%:*}"; tarvo_bin="${entry#*:}"
    bench_fresh_home
    xdotool mousemove 960 300
    "$tarvo_bin" --skip-onboarding --snow >"$scratch/tarvo.log" 2>&1 &
    pid=$!
    sleep "$settle"
    ids=()
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do ids+=("$w"); done
    [ ${#ids[@]} -gt 0 ] || { echo "| $label | no window of Tarvo's is mapped | | | |"; stop_program "$pid"; pid=""; continue; }
    "$damage_watch" "${ids[@]}" >"$scratch/damage.txt" 2>/dev/null &
    watch=$!
    until grep -q '^ready' "$scratch/damage.txt" 2>/dev/null || ! kill -0 "$watch" 2>/dev/null; do sleep 0.05; done
    sleep "$seconds"
    stop_program "$watch"
    for w in "${ids[@]}"; do
      hex="$(printf '0x%x' "$w")"
      name="$(xdotool getwindowname "$w" 2>/dev/null || echo '?')"
      size="$(xwininfo -id "$w" 2>/dev/null | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')"
      awk -v win="$hex" -v s="$seconds" -v label="$label" -v name="$name" -v size="$size" '
        NF == 7 && $2 == win { if (!seen[$3]++) n++; px += $6 * $7 }
        END { printf "| %s | %s | %s | %.1f | %.0f |\n", label, name, size, n / s, px / s }' "$scratch/damage.txt"
    done
    stop_program "$pid"; pid=""
  done
  desktop_stop
done
