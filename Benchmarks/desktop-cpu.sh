#!/usr/bin/env bash
# Process CPU of a full-screen click-through overlay animating 1500 particles
# at 60 fps (tarvo-overlay-demo) against xsnow with its defaults, both on the
# same private test display (Xvfb + openbox + picom), 20 s each after a short
# warm-up. Prints both figures (percent of one core) and their ratio, and the
# CPU of the same overlay holding still (which should be nothing).
#
# Then Tarvo itself: `tarvo --snow` over its scene (with its resident memory)
# and `tarvo --effect clear`, where nothing moves.
#
#   Benchmarks/desktop-cpu.sh [seconds]      (TARVO_BUILD_DIR selects the build)
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib/bench.sh"
seconds="${1:-20}"
warmup=3
demo="$bench_build/Sources/Tarvo/Overlay/demo/tarvo-overlay-demo"
tarvo="$bench_build/Sources/Tarvo/tarvo"
bench_need "$demo" "the demo"
bench_find_xsnow

# Both programs get a private home: xsnow must neither read nor write the
# user's settings.
bench_private cpu

desktop_start yes
xserver_pid="$desktop_server_pid"

# Runs a command, waits out the warm-up, and sets `usage` to the CPU percent
# of one core it used over the measured span and `xusage` to the X server's.
measure() {
  local pid start end xstart xend
  "$@" >"$scratch/out.txt" 2>"$scratch/err.txt" &
  pid=$!
  pids+=("$pid")
  sleep "$warmup"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$1 exited early:" >&2
    cat "$scratch/err.txt" >&2
    exit 1
  fi
  start="$(cpu_ticks "$pid")"
  xstart="$(cpu_ticks "$xserver_pid")"
  sleep "$seconds"
  end="$(cpu_ticks "$pid")"
  xend="$(cpu_ticks "$xserver_pid")"
  rss="$(rss_kb "$pid")"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  usage="$(cpu_percent "$start" "$end" "$seconds")"
  xusage="$(cpu_percent "$xstart" "$xend" "$seconds")"
}

# The same scene for both: an ordinary window on the desktop.
xmessage -geometry 600x200+500+400 "An ordinary window" >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

measure "$demo" --particles 1500 --fps 60
ours="$usage" ours_x="$xusage"
measure "$xsnow_bin" -defaults
theirs="$usage" theirs_x="$xusage"
measure "$demo" --particles 1500 --still
still="$usage"

bench_refuse_network
measure "$tarvo" --skip-onboarding --snow
tarvo_snow="$usage" tarvo_snow_x="$xusage" tarvo_rss=$((rss / 1024))
measure "$tarvo" --skip-onboarding --effect clear
tarvo_clear="$usage"

echo "tarvo-overlay-demo (1500 particles, 60 fps, full screen, click-through): ${ours} % CPU (X server ${ours_x} %)"
echo "xsnow -defaults:                                                          ${theirs} % CPU (X server ${theirs_x} %)"
echo "tarvo-overlay-demo holding still:                                        ${still} % CPU"
echo "tarvo --snow:                                                             ${tarvo_snow} % CPU (X server ${tarvo_snow_x} %), ${tarvo_rss} MB resident"
echo "tarvo --effect clear:                                                     ${tarvo_clear} % CPU"
awk -v a="$ours" -v b="$theirs" 'BEGIN {
  if (b <= 0) { print "ratio: xsnow used no CPU"; exit }
  printf "ratio ours/xsnow: %.2f (target at most 0.33)\n", a / b
}'
awk -v a="$tarvo_snow" -v b="$theirs" 'BEGIN {
  if (b <= 0) { exit }
  printf "ratio tarvo --snow/xsnow: %.2f (target at most 0.33)\n", a / b
}'
