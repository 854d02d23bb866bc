#!/usr/bin/env bash
# Tarvo on a display whose monitors change under it: the size changes, a
# second monitor comes and goes and is moved, the last monitor goes away for a
# moment, the screens sleep and wake. After each change every monitor must
# have its scene and weather window at its size and place, with no window left
# anywhere else, within the time limit; Tarvo must live through it all.
# Prints how long each change took to settle.
#
#   screen-changes.sh TARVO_BINARY LIMIT_MS SURFACE_PROBE
#
# Needs Xorg with the dummy video driver (a display server with real modes);
# exits 77 (skipped) when it cannot start one.
set -uo pipefail
tarvo_bin="$1"
limit_ms="${2:-60000}"
surface_probe="$3"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/lib/desktop.sh"
source "$root/scripts/lib/surfaces.sh"

scratch="$(mktemp -d /tmp/tarvo-screens-XXXXXX)"
tarvo_pid=""
cleanup() {
  [ -n "$tarvo_pid" ] && kill "$tarvo_pid" 2>/dev/null && wait "$tarvo_pid" 2>/dev/null
  desktop_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
desktop_fresh_home "$scratch"

if ! desktop_start yes xorg 2>/dev/null || ! xrandr --listmonitors >/dev/null 2>&1; then
  echo "SKIPPED: Xorg with the dummy video driver did not start"
  exit 77
fi
primary="$(xrandr | awk '/ connected/ { print $1; exit }')"
second="$(xrandr | awk '/ disconnected/ { print $1; exit }')"
xrandr --output "$primary" --mode 1920x1080 --pos 0x0
xrandr --addmode "$second" 1280x800 2>/dev/null

"$tarvo_bin" --skip-onboarding --snow >"$scratch/tarvo.log" 2>&1 &
tarvo_pid=$!

now_ms() { date +%s%3N; }
status=0
worst=0
# settle NAME: waits until the surfaces match the monitors; prints the time.
settle() {
  local name="$1" start bad elapsed
  start="$(now_ms)"
  while :; do
    if ! kill -0 "$tarvo_pid" 2>/dev/null; then
      echo "FAIL $name: Tarvo ended"; tail -20 "$scratch/tarvo.log"; tarvo_pid=""; exit 1
    fi
    bad="$(misplaced_surfaces)"
    elapsed=$(( $(now_ms) - start ))
    [ -z "$bad" ] && break
    if [ "$elapsed" -gt "$limit_ms" ]; then
      echo "FAIL $name: not in place after $elapsed ms: $bad"; status=1; return
    fi
    sleep 0.05
  done
  printf '%-34s in place after %5d ms (%s)\n' "$name" "$elapsed" "$(echo $(monitor_geometries))"
  [ "$elapsed" -gt "$worst" ] && worst=$elapsed
}

# change NAME XRANDR-ARGUMENTS...: one change a second after the last one
# settled (people do not rearrange monitors twice a second), then the wait.
change() {
  local name="$1"
  shift
  sleep 1
  xrandr "$@"
  settle "$name"
}

settle "start"
change "size 1280x800" --output "$primary" --mode 1280x800
change "size 1024x768" --output "$primary" --mode 1024x768
change "size 1920x1080" --output "$primary" --mode 1920x1080
change "monitor added" --output "$second" --mode 1280x800 --right-of "$primary"
change "monitors rearranged" --output "$second" --pos 0x0 --output "$primary" --pos 1280x0
change "monitor removed" --output "$second" --off --output "$primary" --pos 0x0
sleep 1
xrandr --output "$primary" --off
sleep 1
kill -0 "$tarvo_pid" 2>/dev/null || { echo "FAIL: Tarvo ended when the last monitor went away"; tarvo_pid=""; exit 1; }
echo "last monitor gone for 1 s: Tarvo still running"
xrandr --output "$primary" --mode 1920x1080 --pos 0x0;          settle "last monitor back"
sleep 1
xset s activate; sleep 1; xset s reset;                         settle "screens asleep and awake"
echo "slowest change settled after $worst ms"
exit $status
