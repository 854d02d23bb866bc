#!/usr/bin/env bash
# What the whole desktop spends on Tarvo and on xsnow, side by side in one run:
# the program itself, the X server and the compositor, each in percent of one
# core from utime + stime in /proc/<pid>/stat, and the program's resident
# memory. The test display is Xvfb 1920x1080 with two ordinary windows open;
# every run is measured over a span after a warm-up.
#
# Desktops: openbox + picom (xrender backend), then xfwm4 with its own
# compositor when xfwm4 is installed (there the window manager is the
# compositor, and its whole process counts).
#
# Runs on each desktop: `tarvo --skip-onboarding --snow`, `xsnow -defaults`,
# and `tarvo --skip-onboarding --effect E` for each of the nine effects; then
# how long after start the welcome window and `--show-menu`'s popup show.
#
#   Benchmarks/system-cost.sh [seconds] [warm-up seconds] [desktops]
#   (TARVO_BUILD_DIR selects the build; desktops: "picom xfwm4" by default;
#    TARVO_EFFECTS narrows the effect list, e.g. TARVO_EFFECTS="snow clear")
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
warmup="${2:-8}"
desktops="${3:-picom xfwm4}"
effects="${TARVO_EFFECTS:-snow rain storm mist leaves petals fireflies clouds clear}"

# The private home, scratch space, test display, cpu_ticks and rss_kb; its
# exit trap ends what extra_pids holds and the display.
source "$here/Benchmarks/winter/common.sh"
bench_find_xsnow
bench_refuse_network

# Ends the ordinary windows and the display between desktops.
cleanup() {
  local pid
  for pid in "${extra_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${extra_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  extra_pids=()
  desktop_stop
}

percent() { cpu_percent "$1" "$2" "$seconds"; }

# Starts the display with the named desktop; sets xserver_pid and
# compositor_pid.
start_desktop() {
  case "$1" in
    picom)
      desktop_start yes
      xserver_pid="${desktop_pids[0]}"
      compositor_pid="${desktop_pids[2]}"
      ;;
    xfwm4)
      desktop_start no
      xserver_pid="${desktop_pids[0]}"
      # xfwm4 takes the screen from openbox and composites itself.
      xfwm4 --replace --compositor=on >/dev/null 2>&1 &
      compositor_pid=$!
      desktop_pids+=("$compositor_pid")
      local i
      for i in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window \
          && xprop -root _NET_WM_NAME 2>/dev/null | grep -qv openbox && break
        sleep 0.1
      done
      sleep 1
      ;;
  esac
  # The same desktop for every program: two ordinary windows.
  xmessage -geometry 700x260+260+300 "An ordinary window" >/dev/null 2>&1 &
  extra_pids+=($!)
  xmessage -geometry 600x220+1100+560 "Another ordinary window" >/dev/null 2>&1 &
  extra_pids+=($!)
  sleep 1
}

# Runs a command, waits out the warm-up, and prints one row of the table.
measure() {
  local label="$1"; shift
  local pid p0 p1 x0 x1 c0 c1 rss prog xs comp
  "$@" >"$scratch/out.txt" 2>"$scratch/err.txt" &
  pid=$!
  sleep "$warmup"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$label exited early:" >&2
    cat "$scratch/err.txt" >&2
    return 1
  fi
  p0="$(cpu_ticks "$pid")"; x0="$(cpu_ticks "$xserver_pid")"; c0="$(cpu_ticks "$compositor_pid")"
  sleep "$seconds"
  p1="$(cpu_ticks "$pid")"; x1="$(cpu_ticks "$xserver_pid")"; c1="$(cpu_ticks "$compositor_pid")"
  rss="$(rss_kb "$pid")"
  stop_program "$pid"
  prog="$(percent "$p0" "$p1")"; xs="$(percent "$x0" "$x1")"; comp="$(percent "$c0" "$c1")"
  awk -v l="$label" -v p="$prog" -v x="$xs" -v c="$comp" -v r="$rss" \
    'BEGIN { printf "| %s | %.1f | %.1f | %.1f | %.1f | %d MB |\n", l, p, x, c, p + x + c, r / 1024 }' \
    | tee -a "$scratch/table.txt"
  # Let the desktop settle before the next program.
  sleep 1
}

now_ms() { date +%s%3N; }

# Milliseconds from starting Tarvo (with snow on the ordinary windows) until
# its welcome window shows, and until `--show-menu`'s popup shows (a panel
# with a tray is started for it).
measure_startup() {
  local pid t0 w found
  t0="$(now_ms)"
  "$tarvo_bin" --force-onboarding --snow >/dev/null 2>&1 &
  pid=$!
  welcome_ms="none in 20 s"
  while [ $(( $(now_ms) - t0 )) -lt 20000 ]; do
    if xdotool search --onlyvisible --name "Welcome to Tarvo" >/dev/null 2>&1; then
      welcome_ms="$(( $(now_ms) - t0 )) ms"
      break
    fi
    sleep 0.02
  done
  stop_program "$pid"

  trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
  local tray=$!
  sleep 1
  t0="$(now_ms)"
  "$tarvo_bin" --skip-onboarding --snow --show-menu >/dev/null 2>&1 &
  pid=$!
  menu_ms="none in 20 s"
  while [ $(( $(now_ms) - t0 )) -lt 20000 ]; do
    found=no
    # The popup: an override-redirect window of Tarvo's without a title.
    for w in $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null); do
      if xwininfo -id "$w" -all 2>/dev/null | grep -q "Override Redirect State: yes" \
        && ! xprop -id "$w" WM_NAME 2>/dev/null | grep -q '"..*"'; then
        found=yes
      fi
    done
    if [ "$found" = yes ]; then
      menu_ms="$(( $(now_ms) - t0 )) ms"
      break
    fi
    sleep 0.05
  done
  stop_program "$pid"
  stop_program "$tray"
}

total_of() {
  awk -F'|' -v l="$1" '{ gsub(/^ +| +$/, "", $2) } $2 == l { gsub(/ /, "", $6); print $6 }' "$scratch/table.txt" | tail -1
}

for desktop in $desktops; do
  if [ "$desktop" = xfwm4 ] && ! command -v xfwm4 >/dev/null; then
    echo "xfwm4 is not installed: its compositor is left out." >&2
    continue
  fi
  : >"$scratch/table.txt"
  start_desktop "$desktop"
  echo
  echo "Desktop: Xvfb 1920x1080, $([ "$desktop" = picom ] && echo "openbox + picom" || echo "xfwm4 compositing"); ${seconds} s after ${warmup} s, percent of one core"
  echo
  echo "| run | program | X server | compositor | total | resident |"
  echo "|---|---|---|---|---|---|"
  measure "tarvo --snow" "$tarvo_bin" --skip-onboarding --snow
  measure "xsnow -defaults" "$xsnow_bin" -defaults
  for effect in $effects; do
    measure "tarvo --effect $effect" "$tarvo_bin" --skip-onboarding --effect "$effect"
  done
  awk -v a="$(total_of "tarvo --snow")" -v b="$(total_of "xsnow -defaults")" 'BEGIN {
    if (b <= 0) { print "xsnow used no CPU"; exit }
    printf "\ntotal tarvo --snow / xsnow: %.2f (target at most 0.5)\n", a / b
  }'
  if [ -n "$(total_of "tarvo --effect snow")" ]; then
    awk -v a="$(total_of "tarvo --effect snow")" -v b="$(total_of "xsnow -defaults")" 'BEGIN {
      if (b > 0) printf "total tarvo --effect snow / xsnow: %.2f (the same configuration)\n", a / b
    }'
  fi
  if [ -n "$(total_of "tarvo --effect clear")" ]; then
    awk -v a="$(total_of "tarvo --effect clear")" 'BEGIN {
      printf "total tarvo --effect clear: %.1f %% of one core (target at most 1 %%)\n", a
    }'
  fi
  measure_startup
  echo "start-up: welcome window after ${welcome_ms} (target 700 ms), --show-menu popup after ${menu_ms} (target 1400 ms)"
  cleanup
done
