# What the screen tests share: a private display of their own (through
# scripts/lib/desktop.sh), a fresh home, waiting for what the X server says,
# and starting the desktop's own programs again when they did not come up.
# Sourced with tarvo_bin and probe set.

source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/desktop-test.sh"

scratch="$(mktemp -d /tmp/tarvo-screens-XXXXXX)"
tarvo_pid=""
extra_pids=()
screens_cleanup() {
  # shellcheck disable=SC2086
  desktop_end $tarvo_pid "${extra_pids[@]}"
  desktop_stop
  rm -rf "$scratch"
}
trap screens_cleanup EXIT
own_session_bus
desktop_fresh_home "$scratch"

status=0
pass() { echo "PASS $case_name: $*"; }
fail() { echo "FAIL $case_name: $*"; status=1; }

# The geometries of the windows with this name, sorted, on one line.
geometries() {
  stack | awk -v p="$1" '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", n) } n == p { print $3 }' | sort | tr '\n' ' ' |
    sed 's/ $//'
}

# monitor_arg WxH+X+Y: a monitor's area as xrandr --setmonitor takes it,
# with a size in millimetres that gives 96 dpi.
monitor_arg() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  echo "$w/$((w * 254 / 960))x$h/$((h * 254 / 960))+$x+$y"
}

start_tarvo() {
  "$tarvo_bin" --skip-onboarding --snow >"$scratch/tarvo.log" 2>&1 &
  tarvo_pid=$!
}
