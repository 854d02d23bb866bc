# What the screen tests share: a private display of their own (through
# scripts/lib/desktop.sh), a fresh home, waiting for what the X server says,
# and starting the desktop's own programs again when they did not come up.
# Sourced with tarvo_bin and probe set.

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/lib/desktop.sh"

need() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || { echo "SKIPPED: $program is not installed"; exit 77; }
  done
}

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
desktop_fresh_home "$scratch"

status=0
pass() { echo "PASS $case_name: $*"; }
fail() { echo "FAIL $case_name: $*"; status=1; }

# wait_for SECONDS COMMAND...: until the command succeeds; false when it
# never did. The limit only keeps a broken desktop from hanging the test.
wait_for() {
  local limit="$1" start
  shift
  start="$(date +%s)"
  until "$@"; do
    [ $(( $(date +%s) - start )) -ge "$limit" ] && return 1
    sleep 0.2
  done
}

start() {
  "$@" >>"$scratch/desktop.log" 2>&1 &
  desktop_pids+=($!)
  started_pids+=($!)
}
# up_or_again WHAT LIMIT CHECK STARTER: runs STARTER and waits for CHECK; on
# a loaded machine a window manager or compositor now and then fails to come
# up, and what STARTER started is ended and started once more. That is the
# desktop, never a check of Tarvo's.
up_or_again() {
  local what="$1" limit="$2" check="$3" starter="$4" attempt
  for attempt in 1 2 3; do
    started_pids=()
    "$starter"
    wait_for "$limit" "$check" && return 0
    echo "note: $what did not come up (attempt $attempt); its last words:"
    tail -n 5 "$scratch/desktop.log" | sed 's/^/  /'
    desktop_end "${started_pids[@]}"
  done
  return 1
}
wm_running() { timeout 30 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
compositor_running() { [ "$(timeout 30 "$probe" compositor)" = yes ]; }
start_picom() { start picom --backend xrender --no-fading-openclose; }

# The viewable children of the root, bottom to top: "place kind WxH+X+Y name".
stack() { timeout 30 "$probe" stack; }
# The geometries of the windows with this name, sorted, on one line.
geometries() {
  stack | awk -v p="$1" '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", n) } n == p { print $3 }' | sort | tr '\n' ' ' |
    sed 's/ $//'
}

start_tarvo() {
  "$tarvo_bin" --skip-onboarding --snow >"$scratch/tarvo.log" 2>&1 &
  tarvo_pid=$!
}
