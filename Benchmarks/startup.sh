#!/usr/bin/env bash
# How soon Tarvo shows its first window, and how long its GUI thread is ever
# kept from its event queue.
#
# On the test display (Xvfb 1920x1080, openbox + picom, two ordinary windows,
# so the snow world has windows to cover), each run from a fresh home:
#  - welcome: `tarvo --force-onboarding --snow`, milliseconds from exec until
#    the welcome window is mapped (viewable on the X server);
#  - menu: `tarvo --skip-onboarding --snow --show-menu` with a tray running,
#    milliseconds until the menu's popup is mapped;
#  - bare: the yardstick, build/Benchmarks/bare/tarvo_bare_window, the
#    plainest Qt program with a window: milliseconds until it is mapped. On
#    a loaded machine every start is slower; the ratio of Tarvo's window to
#    this one says how much of it is Tarvo's own;
#  - stalls: `tarvo --skip-onboarding --snow` with the GUI-thread watchdog
#    preloaded (build/Benchmarks/stallwatch), the longest stall in the first
#    5 s (start-up: the desktop is built then) and the longest afterwards
#    (steady running).
#
#   Benchmarks/startup.sh [runs] [steady seconds]
#   (TARVO_BUILD_DIR selects the build)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-3}"
steady="${2:-20}"

source "$here/Benchmarks/winter/common.sh"
watch_lib="$build/Benchmarks/stallwatch/libtarvo_stall_watch.so"
bare_bin="${TARVO_BARE_WINDOW:-$build/Benchmarks/bare/tarvo_bare_window}"
for needed in "$watch_lib" "$bare_bin"; do
  if [ ! -f "$needed" ]; then
    echo "Build the benchmarks first: $needed is missing." >&2
    exit 1
  fi
done
# Tarvo asks for a forecast at start; every request goes to a proxy that
# refuses, so nothing leaves the machine.
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 all_proxy=http://127.0.0.1:9
unset no_proxy NO_PROXY

now_ms() { date +%s%3N; }

fresh_home() {
  rm -rf "$HOME" && mkdir -p "$HOME" "$XDG_CONFIG_HOME"
}

# An override-redirect window of the process without a title: the popup.
# The tray icon's own window is one too until the tray embeds it, so a
# window the size of an icon does not count.
popup_mapped() {
  local w info
  for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
    info="$(xwininfo -id "$w" -all 2>/dev/null)" || continue
    if grep -q "Override Redirect State: yes" <<<"$info" \
      && awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { exit !(w >= 100 && h >= 100) }' <<<"$info" \
      && ! xprop -id "$w" WM_NAME 2>/dev/null | grep -q '"..*"'; then
      return 0
    fi
  done
  return 1
}

# window_named NAME PID: a visible window titled NAME is on the screen.
window_named() {
  xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}

# time_to POLL CHECK ARG -- COMMAND...: milliseconds from starting COMMAND
# until `CHECK ARG <its pid>` succeeds (asked every POLL seconds), or "none"
# after 20 s; the program is then stopped.
time_to() {
  local poll="$1" check="$2" arg="$3" pid t0 result=none
  shift 4
  t0="$(now_ms)"
  "$@" >/dev/null 2>&1 &
  pid=$!
  while [ $(( $(now_ms) - t0 )) -lt 20000 ]; do
    if "$check" "$arg" "$pid"; then
      result=$(( $(now_ms) - t0 ))
      break
    fi
    sleep "$poll"
  done
  stop_program "$pid"
  echo "$result"
}

popup_of() { popup_mapped "$2"; }

# Milliseconds until each window is mapped, or "none".
welcome_once() { fresh_home; time_to 0.01 window_named "Welcome to Tarvo" -- "$tarvo_bin" --force-onboarding --snow; }
bare_once() { time_to 0.01 window_named "Bare Qt window" -- "$bare_bin"; }
menu_once() { fresh_home; time_to 0.02 popup_of - -- "$tarvo_bin" --skip-onboarding --snow --show-menu; }

# stalls_once: "<longest in the first 5 s> <longest after>" in milliseconds,
# from a run of 5 + steady seconds.
stalls_once() {
  local pid log="$scratch/stalls.txt"
  fresh_home
  : >"$log"
  TARVO_STALL_LOG="$log" LD_PRELOAD="$watch_lib" "$tarvo_bin" --skip-onboarding --snow >/dev/null 2>&1 &
  pid=$!
  sleep $(( 5 + steady ))
  stop_program "$pid"
  awk '$1 == "stall" { if ($4 < 5000) { if ($2 > a) a = $2 } else { if ($2 > b) b = $2 } }
       END { printf "%d %d\n", a, b }' "$log"
  cp "$log" "$scratch/stalls-last.txt"
}

desktop_start yes
xmessage -geometry 700x260+260+300 "An ordinary window" >/dev/null 2>&1 &
extra_pids+=($!)
xmessage -geometry 600x220+1100+560 "Another ordinary window" >/dev/null 2>&1 &
extra_pids+=($!)
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
extra_pids+=($!)
sleep 1

echo "Load average at the start: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
echo
echo "| run | bare Qt window | welcome window | --show-menu popup | longest stall, first 5 s | longest stall, then ${steady} s |"
echo "|---|---|---|---|---|---|"
for run in $(seq 1 "$runs"); do
  bare="$(bare_once)"
  welcome="$(welcome_once)"
  menu="$(menu_once)"
  read -r early late < <(stalls_once)
  echo "| $run | $bare ms | $welcome ms | $menu ms | $early ms | $late ms |"
done
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Targets: welcome window within 700 ms, popup within 1400 ms, no stall over 50 ms in steady running."
echo "Stalls of the last run (20 ms or more; ms since the application object):"
sed 's/^/  /' "$scratch/stalls-last.txt"
