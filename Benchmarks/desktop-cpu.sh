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
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVO_BUILD_DIR:-$here/build}"
seconds="${1:-20}"
warmup=3
demo="$build/Sources/Tarvo/Overlay/demo/tarvo-overlay-demo"
tarvo="$build/Sources/Tarvo/tarvo"

if [ ! -x "$demo" ]; then
  echo "Build the demo first: $demo is missing." >&2
  exit 1
fi

xsnow_bin="$(command -v xsnow || true)"
[ -z "$xsnow_bin" ] && [ -x /usr/games/xsnow ] && xsnow_bin=/usr/games/xsnow
if [ -z "$xsnow_bin" ]; then
  echo "Installing xsnow (Debian package) for the comparison..." >&2
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y xsnow >/dev/null
  xsnow_bin=/usr/games/xsnow
fi

source "$here/scripts/lib/desktop.sh"
scratch="$(mktemp -d /tmp/tarvo-cpu-XXXXXX)"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  desktop_stop
  rm -rf "$scratch"
}
trap cleanup EXIT

# Both programs get a private home: xsnow must neither read nor write the
# user's settings.
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

desktop_start yes
xserver_pid="${desktop_pids[0]}"
ticks_per_second="$(getconf CLK_TCK)"

# utime + stime of a process, in clock ticks.
cpu_ticks() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || { echo 0; return; }
  # Fields after the command name (which may hold spaces): state is the
  # 3rd field of the line, utime the 14th and stime the 15th.
  set -- ${stat##*) }
  echo $(( ${12} + ${13} ))
}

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
  rss_kb="$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  usage="$(awk -v a="$start" -v b="$end" -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%.1f", (b - a) * 100 / hz / s }')"
  xusage="$(awk -v a="$xstart" -v b="$xend" -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%.1f", (b - a) * 100 / hz / s }')"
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

# Tarvo asks for a forecast at start; here every request goes to a proxy
# that refuses, so nothing leaves the machine.
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 all_proxy=http://127.0.0.1:9
unset no_proxy NO_PROXY
measure "$tarvo" --skip-onboarding --snow
tarvo_snow="$usage" tarvo_snow_x="$xusage" tarvo_rss=$((rss_kb / 1024))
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
