# What the shell tests on a private display share (Tests/Desktops,
# Tests/Screens): a private display through scripts/lib/desktop.sh, waiting
# for what the X server says, starting the desktop's own programs again when
# they did not come up, and saying what Tarvo was doing when a window of its
# never showed.
#
# Source it with $scratch (a folder of the test's own) and $probe (the
# desktop probe) set; the test's own Tarvo goes in $tarvo_pid.

desktop_test_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$desktop_test_root/scripts/lib/desktop.sh"

# own_session_bus: a D-Bus session bus of the test's own for everything
# started after it, as a desktop session has one (without it the bus
# library would start a bus through the X server on first use). Call it
# once the trap that runs desktop_stop is set: that ends the bus and what
# it started on demand.
own_session_bus() {
  command -v dbus-daemon >/dev/null || { echo "SKIPPED: dbus-daemon is not installed"; exit 77; }
  desktop_session_bus || { echo "FAIL: no private session bus"; exit 1; }
}

# need PROGRAM...: skips the test (77) when one is not installed.
need() {
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || { echo "SKIPPED: $program is not installed"; exit 77; }
  done
}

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

# start COMMAND...: one of the desktop's own programs, in the background,
# its output in $scratch/desktop.log; ended with the display.
start() {
  "$@" >>"$scratch/desktop.log" 2>&1 &
  desktop_pids+=($!)
  started_pids+=($!)
}

# up_or_again WHAT LIMIT CHECK STARTER: runs STARTER (which starts programs
# of the desktop's own) and waits for CHECK. On a loaded machine a window
# manager, panel or compositor now and then fails to come up (it crashes at
# start, or gives up reaching the X server): what STARTER started is ended
# and started again, up to three times. That is the desktop, not Tarvo: no
# check of Tarvo's is retried.
up_or_again() {
  local what="$1" limit="$2" check="$3" starter="$4" attempt
  # Programs that all ended (one that could not open the display, say) are
  # not waited for any longer.
  all_ended() {
    local pid
    for pid in "${started_pids[@]}"; do
      desktop_alive "$pid" && return 1
    done
    return 0
  }
  up_or_ended() { "$check" || all_ended; }
  for attempt in 1 2 3; do
    started_pids=()
    "$starter"
    wait_for "$limit" up_or_ended && "$check" && return 0
    echo "note: $what did not come up (attempt $attempt); its last words:"
    tail -n 5 "$scratch/desktop.log" | sed 's/^/  /'
    # shellcheck disable=SC2086
    desktop_end ${started_pids[@]}
  done
  return 1
}

# plasma_session_env: what a Plasma session tells its programs, and no
# window animations; also to the services the session bus starts.
plasma_session_env() {
  export KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_CURRENT_DESKTOP=KDE
  mkdir -p "$XDG_CONFIG_HOME"
  printf '[KDE]\nAnimationDurationFactor=0\n' >"$XDG_CONFIG_HOME/kdeglobals"
}
# start_plasmashell: Plasma's shell, with what it needs first. The shell gives
# up at once without the activity manager, which the bus starts on demand
# (slowly on a busy machine): asked for first.
start_plasmashell() {
  start kded5
  start /usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd
  timeout 60 dbus-send --session --print-reply --dest=org.kde.ActivityManager /ActivityManager/Activities \
    org.kde.ActivityManager.Activities.CurrentActivity >/dev/null 2>&1
  start plasmashell
}

wm_running() { timeout 30 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
compositor_running() { [ "$(timeout 30 "$probe" compositor)" = yes ]; }
start_picom() { start picom --backend xrender --no-fading-openclose; }

# The viewable children of the root, bottom to top: "place kind WxH+X+Y name".
stack() { timeout 30 "$probe" stack; }

# scene_apart SHOT SHOT_REGION SCENE SCENE_REGION: the share of the region's
# pixels on the screen (SHOT) that differ from the scene window's own picture
# (SCENE) by more than 3 % of full scale. Falling snow and a visitor
# passing (the sleigh, a shooting star: windows of their own above the
# scene) change a part of them; a bare root, the desktop's own picture or a
# scene drawn out of place nearly all.
scene_apart() {
  timeout 60 convert "$1" -crop "$2" +repage \( "$3" -alpha off -crop "$4" +repage \) \
    -compose difference -composite -colorspace gray -threshold 3% -format '%[fx:mean]' info: 2>/dev/null
}
# scene_seen BLACK APART: a reading shows the scene: not black, and most of
# it as the scene window holds it.
scene_seen() { awk -v b="${1:-1}" -v d="${2:-1}" 'BEGIN { exit !(b < 0.5 && d < 0.25) }'; }

# tarvo_report: what is known of the test's Tarvo after a window of its never
# showed: whether it still runs (and if so where each of its threads is), how
# it ended otherwise, and its last words.
tarvo_report() {
  local log="${1:-$scratch/tarvo.log}"
  echo "--- the windows on the server:"
  stack
  if [ -n "${tarvo_pid:-}" ] && desktop_alive "$tarvo_pid"; then
    echo "--- Tarvo ($tarvo_pid) still runs; its threads:"
    if command -v gdb >/dev/null; then
      timeout 120 gdb -p "$tarvo_pid" -batch -nx -ex 'set pagination off' -ex 'thread apply all bt 25' 2>/dev/null |
        grep -E '^(Thread|#)' | head -n 200
    else
      cat "/proc/$tarvo_pid/task/"*/stat 2>/dev/null | head -n 40
    fi
  elif [ -n "${tarvo_pid:-}" ]; then
    wait "$tarvo_pid" 2>/dev/null
    echo "--- Tarvo ($tarvo_pid) has ended with status $?"
  fi
  echo "--- Tarvo's last words:"
  tail -n 30 "$log" 2>/dev/null
}

# cpu_share PID: the process's share of one core over ten seconds of wall
# time (the scheduler's own count), in percent, in $percent. A steady cost
# shows in every window; on a busy machine one window can catch a late burst
# of start-up work, so up to three are taken until one is under LIMIT. In
# the checking build (TARVO_SANITIZED=1, set by scripts/sanitize) every
# wake-up costs more (about ten times as much, measured): the limit is
# ten times as high there, still far under a program that keeps drawing.
#   cpu_share PID LIMIT
cpu_share() {
  local pid="$1" limit="$2" round t0 t1 s0 s1
  [ "${TARVO_SANITIZED:-0}" = 1 ] && limit="$(awk -v l="$limit" 'BEGIN { print 10 * l }')"
  oncpu() { awk '{ print $1 }' "/proc/$pid/schedstat"; }
  percent=""
  for round in 1 2 3; do
    t0="$(oncpu)"; s0="$(date +%s%N)"
    sleep 10
    t1="$(oncpu)"; s1="$(date +%s%N)"
    percent="$(awk -v t=$(( t1 - t0 )) -v ns=$(( s1 - s0 )) 'BEGIN { printf "%.2f", 100 * t / ns }')"
    awk -v p="$percent" -v l="$limit" 'BEGIN { exit !(p < l) }' && return 0
    echo "note: round $round measured $percent % of a core"
  done
  return 1
}
