#!/usr/bin/env bash
# Process CPU and resident memory of the overlay controller showing each
# weather effect (tarvo-effects-demo: scene and weather windows on one
# 1920x1080 screen, intensity 0.6) on a private test display, measured over
# a number of seconds after the effect has filled the screen.
#
#   Benchmarks/overlay/effects-cpu.sh [seconds] [compositor yes|no] [demo options...]
#   (TARVO_BUILD_DIR selects the build; e.g. "--night 1" adds the vignette)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TARVO_BUILD_DIR:-$here/build}"
seconds="${1:-10}"
compositor="${2:-yes}"
shift $(( $# > 2 ? 2 : $# ))
demo="$build/Sources/Tarvo/Overlay/tarvo-effects-demo"
[ -x "$demo" ] || { echo "Build the demo first: $demo is missing." >&2; exit 1; }

source "$here/scripts/lib/desktop.sh"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  desktop_stop
}
trap cleanup EXIT
desktop_start "$compositor"
tck="$(getconf CLK_TCK)"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

printf '%-10s %8s %8s\n' effect "cpu %" "rss MB"
for effect in snow rain storm mist leaves petals fireflies clouds clear; do
  "$demo" --effect "$effect" --warm 40 "$@" 2>/dev/null &
  pid=$!
  sleep 3
  start="$(ticks "$pid")"
  sleep "$seconds"
  end="$(ticks "$pid")"
  rss="$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")"
  kill "$pid"; wait "$pid" 2>/dev/null || true; pid=""
  awk -v e="$effect" -v t=$((end - start)) -v hz="$tck" -v s="$seconds" -v r="$rss" \
    'BEGIN { printf "%-10s %8.1f %8.1f\n", e, 100 * t / hz / s, r / 1024 }'
done
