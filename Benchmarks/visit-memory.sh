#!/usr/bin/env bash
# Resident memory of `tarvo --snow` before and after the visitors have come,
# for one or more builds in one sitting (before/after):
#
#   Benchmarks/visit-memory.sh [BUILD_DIR...]
#
# On a private 1920x1080 display (openbox + picom, two ordinary windows),
# for every build in turn: `tarvo --skip-onboarding --snow --preview-santa`
# with a fresh home (the sleigh flies at once and then every 7 s; the yeti
# comes after its usual 180 s and needs about 45 s to cross). The resident
# memory of Tarvo and of the X server is read 28 s after start (steady,
# the sleigh's frames in), 200 s after (the yeti walking) and 235 s after
# (the yeti gone, its frames kept). The X server's figure counts the
# windows' shared-memory backing stores a second time: they are mapped in
# both processes. Screenshots of the last build at 200 s go to
# /tmp/tarvo-visit-memory.png.
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lib/bench.sh"
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=("$bench_build")
for b in "${builds[@]}"; do
  bench_need "$b/Sources/Tarvo/tarvo" Tarvo
done
bench_refuse_network

bench_private visits
desktop_start yes
bench_two_windows
server="$(tr -d ' \n' < "/tmp/.X${DISPLAY#:}-lock")"

mb() { echo "$(( $(rss_kb "$1") / 1024 )) MB"; }

echo "| build | steady (28 s) | X server | yeti walking (200 s) | X server | yeti gone (235 s) | X server |"
echo "|---|---|---|---|---|---|---|"
for b in "${builds[@]}"; do
  bench_fresh_home
  "$b/Sources/Tarvo/tarvo" --skip-onboarding --snow --preview-santa >"$scratch/out.txt" 2>&1 &
  pid=$!
  sleep 28
  steady="$(mb "$pid") | $(mb "$server")"
  sleep 172
  walking="$(mb "$pid") | $(mb "$server")"
  import -window root /tmp/tarvo-visit-memory.png 2>/dev/null || true
  sleep 35
  gone="$(mb "$pid") | $(mb "$server")"
  stop_program "$pid"
  pid=""
  echo "| $b | $steady | $walking | $gone |"
done
