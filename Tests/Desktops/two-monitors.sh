#!/usr/bin/env bash
# Tarvo on two 1920x1080 monitors side by side with a panel along the bottom
# of only one of them, read back from the X server and the screen. The
# window manager publishes one work area for the whole desktop, narrowed by
# the panel on both monitors; each monitor still has its own floor: the
# panel's top edge on the panel's monitor, the bottom edge on the other.
# On each monitor:
# - the ground window ends on that floor (within 2 px), and so do the trees
#   standing on it;
# - the few rows just above the floor are snow, not the scene: no band of
#   the scene shows under the snow line;
# and the dock snow lies on the panel's top edge.
#
#   two-monitors.sh PANEL SIDE TARVO_BINARY DESKTOP_PROBE
#
# PANEL: plasma (Plasma's panel under KWin, on the primary monitor) or tint2
# (under openbox with picom, on the monitor its panel_monitor names). SIDE:
# first (the panel on the left monitor) or second (on the right one).
#
# Runs on Xorg with the dummy video driver (two real outputs, which KWin
# needs to see two monitors). Exits 77 (skipped) when a program it needs is
# not installed or Xorg does not start. With TARVO_DESKTOP_SHOTS set to a
# folder, leaves a screenshot there.
set -uo pipefail
panel="$1"
side="$2"
tarvo_bin="$3"
probe="$4"

source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/desktop-test.sh"
source "$(dirname "${BASH_SOURCE[0]}")/panel-floor.sh"

case "$panel" in
  plasma) need kwin_x11 kded5 plasmashell ;;
  tint2) need openbox tint2 picom ;;
  *) echo "unknown panel $panel"; exit 2 ;;
esac
case "$side" in
  first) panel_at=0 ;;
  second) panel_at=1920 ;;
  *) echo "unknown side $side"; exit 2 ;;
esac
need Xorg xrandr xprop xdotool xwininfo import convert
name="$panel-$side"

panel_session_start tarvo-two "$panel"

# tint2 numbers the monitors from 1, left to right.
write_tint2rc "$scratch/tint2rc" "$(( panel_at / 1920 + 1 ))"

if ! desktop_start_server xorg 2>/dev/null || ! timeout 30 xrandr --listmonitors >/dev/null 2>&1; then
  echo "SKIPPED: Xorg with the dummy video driver did not start"
  exit 77
fi
# Two outputs side by side; Plasma puts its panel on the primary one.
first_output="$(timeout 30 xrandr | awk '/ connected/ { print $1; exit }')"
second_output="$(timeout 30 xrandr | awk '/ disconnected/ { print $1; exit }')"
timeout 30 xrandr --addmode "$second_output" 1920x1080 2>/dev/null
primary="$first_output"
[ "$side" = second ] && primary="$second_output"
timeout 30 xrandr --output "$first_output" --mode 1920x1080 --pos 0x0 \
  --output "$second_output" --mode 1920x1080 --pos 1920x0 --output "$primary" --primary ||
  { echo "FAIL $name: xrandr cannot set the outputs"; exit 1; }
two_monitors() { [ "$(timeout 30 xrandr --listmonitors | awk 'NR == 1 { print $2 }')" = 2 ]; }
wait_for 30 two_monitors || { echo "FAIL $name: no two monitors"; timeout 30 xrandr --listmonitors; exit 1; }

start_wm() {
  case "$panel" in
    plasma) LIBGL_ALWAYS_SOFTWARE=1 start kwin_x11 --replace ;;
    tint2) start openbox ;;
  esac
}
start_panel() {
  case "$panel" in
    plasma) start_plasmashell ;;
    tint2) start tint2 -c "$scratch/tint2rc" ;;
  esac
}
began="$(date +%s)"
up_or_again "the window manager" 180 wm_running start_wm || {
  echo "FAIL $name: the window manager did not start"; cat "$scratch/desktop.log"; exit 1; }
up_or_again "the panel" 180 panel_reserved start_panel || {
  echo "FAIL $name: no panel reserved the bottom of the screen"; cat "$scratch/desktop.log"; exit 1; }
if [ "$panel" = tint2 ]; then
  up_or_again "picom" 60 compositor_running start_picom || {
    echo "FAIL $name: no compositor"; cat "$scratch/desktop.log"; exit 1; }
else
  wait_for 120 compositor_running || { echo "FAIL $name: KWin does not composite"; exit 1; }
fi
# The panel's top edge: the bottom of the desktop's one work area, which
# the panel narrows on both monitors.
wait_for 60 floor_settled || { echo "FAIL $name: the panel did not hold the bottom of the screen"; exit 1; }
echo "note: the desktop was up after $(( $(date +%s) - began )) s; the panel's top edge at $floor"

# floor X: the floor of the monitor at x offset X (0 or 1920).
floor_of() { if [ "$1" = "$panel_at" ]; then echo "$floor"; else echo 1080; fi; }

"$tarvo_bin" --skip-onboarding --snow >"$scratch/tarvo.log" 2>&1 &
tarvo_pid=$!

status=0
pass() { echo "PASS $name: $*"; }
fail() { echo "FAIL $name: $*"; status=1; }
seen() { stack | cut -d' ' -f4- | grep -q "^$1"; }
# on_floor PATTERN COUNT: at least COUNT windows match, each ending on the
# floor of the monitor it is on (within 2 px above it), none below it.
# The windows' places go to $placed.
placed=""
on_floor() {
  local g w h x y count=0 monitor_floor
  placed="$(geometries "$1" | tr '\n' ' ')"
  for g in $placed; do
    IFS='x+' read -r w h x y <<<"$g"
    monitor_floor="$(floor_of $(( x >= 1920 ? 1920 : 0 )))"
    [ $(( y + h )) -le "$monitor_floor" ] && [ $(( y + h )) -ge $(( monitor_floor - 2 )) ] || return 1
    count=$(( count + 1 ))
  done
  [ "$count" -ge "$2" ]
}

wait_for 60 seen "Tarvo Weather" || { fail "no weather window"; tarvo_report; exit 1; }
if wait_for 90 on_floor '^Tarvo Winter Ground$' 2; then
  pass "each monitor's ground ends on its own floor ($placed)"
else
  fail "the ground does not end on each monitor's floor ($floor on the panel's, 1080 on the other): $placed"
fi
wait_for 90 seen "Tarvo Toy Tree" || { fail "no toys"; tarvo_report; exit 1; }
if wait_for 30 on_floor '^Tarvo Toy Tree' 3; then
  pass "the trees stand on their monitor's floor ($placed)"
else
  fail "the trees do not stand on their monitor's floor: $placed"
fi
if wait_for 30 dock_on_panel "$panel_at" $(( panel_at + 1920 )); then
  pass "the dock snow lies on the panel's top edge ($dock_snow)"
else
  fail "the dock snow is not on the panel's top edge at $floor on x $panel_at: ${dock_snow:-no strip}"
fi

# Each monitor's scene window's own picture, to tell the scene from what is
# painted in front of it.
for id in $(timeout 30 xdotool search --name '^Tarvo Scene$' 2>/dev/null); do
  x="$(timeout 30 xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ { print $NF }')"
  case "$x" in 0 | 1920) timeout 60 import -window "$id" "$scratch/scene-$x.png" 2>/dev/null ;; esac
done
# snow_share SHOT X Y H: the share of the pixels of rows Y..Y+H-1 of the
# monitor at x offset X that differ from its scene's picture (snow in front
# of it).
snow_share() {
  timeout 60 convert "$1" -crop "1920x${4}+${2}+${3}" +repage \( "$scratch/scene-$2.png" -alpha off \
    -crop "1920x${4}+0+${3}" +repage \) -compose difference -composite -colorspace gray \
    -threshold 12% -format '%[fx:mean]' info: 2>/dev/null
}
# The rows just above each floor are mostly snow: the snow line lies on it
# and nothing of the scene shows under it. The ground snow grows from
# nothing, so the screen is read until it shows or the limit passes.
shot="$scratch/shot.png"
shares=""
snow_on_floors() {
  local x monitor_floor share
  [ -f "$scratch/scene-0.png" ] && [ -f "$scratch/scene-1920.png" ] || return 1
  timeout 60 import -window root "$shot" 2>/dev/null || return 1
  shares=""
  for x in 0 1920; do
    monitor_floor="$(floor_of "$x")"
    share="$(snow_share "$shot" "$x" $(( monitor_floor - 4 )) 3)"
    shares="$shares ${share:-none} at $monitor_floor on x $x;"
    awk -v s="${share:-0}" 'BEGIN { exit !(s > 0.5) }' || return 1
  done
}
if wait_for 60 snow_on_floors; then
  pass "the snow lies on each monitor's floor, no scene under it:$shares"
else
  fail "the rows above a monitor's floor are not snow:$shares"
fi

# The scene shows on each monitor: a region of its sky is mostly as the
# scene window holds it (not the desktop's own picture in front of it).
scene_apart_shares=""
scenes_shown() {
  local x apart
  timeout 60 import -window root "$shot" 2>/dev/null || return 1
  scene_apart_shares=""
  for x in 0 1920; do
    apart="$(scene_apart "$shot" "1200x300+$(( x + 360 ))+100" "$scratch/scene-$x.png" "1200x300+360+100")"
    scene_apart_shares="$scene_apart_shares ${apart:-none} on x $x;"
    scene_seen 0 "$apart" || return 1
  done
}
if wait_for 60 scenes_shown; then
  pass "each monitor shows its scene (off the scene:$scene_apart_shares)"
else
  fail "a monitor does not show its scene (off the scene:$scene_apart_shares)"
  stack
fi

if [ -n "${TARVO_DESKTOP_SHOTS:-}" ]; then
  mkdir -p "$TARVO_DESKTOP_SHOTS"
  cp "$shot" "$TARVO_DESKTOP_SHOTS/two-monitors-$name.png" 2>/dev/null
fi
kill -0 "$tarvo_pid" 2>/dev/null || { fail "Tarvo ended"; tail -20 "$scratch/tarvo.log"; tarvo_pid=""; }
echo "note: the case took $(( $(date +%s) - began )) s from the server up"
exit $status
