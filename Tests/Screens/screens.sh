#!/usr/bin/env bash
# Tarvo on two monitors side by side at a high scale, read back from the
# screen: each monitor has a scene and a weather window of its own, over
# exactly its own area in device pixels, and the screen shows the scene on
# each. Then each monitor in turn is taken away (one pair left, on the
# monitor that stays) and put back (two pairs again, each in its place).
#
#   screens.sh CASE TARVO_BINARY DESKTOP_PROBE
#
# CASE: scale-2 (Xft.dpi 192: Qt scales both monitors by 2) or mixed
# (QT_SCREEN_SCALE_FACTORS: the left monitor at 1, the right one at 2).
# Exits 77 (skipped) when a program it needs is not installed. With
# TARVO_SCREEN_SHOTS set to a folder, leaves its screenshots there.
set -uo pipefail
case_name="$1"
tarvo_bin="$2"
probe="$3"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
need openbox picom xrandr xrdb xdotool xwininfo import convert

# The test display is one 1920x1080 output; RandR monitors split it in two
# halves, as two real monitors of 960x1080 would.
left_at="960x1080+0+0"
right_at="960x1080+960+0"
add_left() { timeout 30 xrandr --setmonitor LEFT 960/254x1080/286+0+0 screen >/dev/null; }
add_right() { timeout 30 xrandr --setmonitor RIGHT 960/254x1080/286+960+0 none >/dev/null; }

desktop_start_server xvfb || exit 1
case "$case_name" in
  scale-2) echo "Xft.dpi: 192" | timeout 30 xrdb -merge ;;
  mixed) export QT_SCREEN_SCALE_FACTORS="LEFT=1;RIGHT=2" ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
add_left && add_right || { echo "FAIL $case_name: xrandr cannot set the monitors"; exit 1; }
start_openbox() { start openbox; }
up_or_again "openbox" 60 wm_running start_openbox || { echo "FAIL: openbox did not start"; exit 1; }
up_or_again "picom" 60 compositor_running start_picom || { echo "FAIL: no compositor"; exit 1; }

start_tarvo

# placed WHERE...: one scene and one weather window on each of these areas
# and on no other.
placed() {
  local want
  want="$(printf '%s\n' "$@" | sort | tr '\n' ' ' | sed 's/ $//')"
  [ "$(geometries "Tarvo Scene")" = "$want" ] && [ "$(geometries "Tarvo Weather")" = "$want" ]
}
# shows AREA: the screen shows the scene window of that area there: its
# picture is on screen (but for falling snow) and fills the monitor (no
# black corner where a window too small or misplaced leaves the root bare).
shows() {
  local area="$1" id shot scene w h x y corner black apart
  IFS='x+' read -r w h x y <<<"$area"
  for id in $(timeout 30 xdotool search --name '^Tarvo Scene$' 2>/dev/null); do
    # Its top-left on the root (xwininfo's -geometry counts in the window's
    # size increments).
    [ "$(timeout 30 xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF }
      /Absolute upper-left Y/ { y = $NF } END { print x "+" y }')" = "${x}+${y}" ] && break
    id=""
  done
  [ -n "$id" ] || return 1
  shot="$scratch/screen.png"
  scene="$scratch/scene-$x.png"
  timeout 60 import -window root "$shot" 2>/dev/null || return 1
  timeout 60 import -window "$id" "$scene" 2>/dev/null || return 1
  # Two corners of the monitor, 200x200 each: top left and bottom right.
  for corner in "200x200+20+20" "200x200+$(( w - 220 ))+$(( h - 220 ))"; do
    IFS='x+' read -r cw ch cx cy <<<"$corner"
    black="$(timeout 60 convert "$scene" -alpha off -crop "$corner" +repage -fuzz 3% -fill white -opaque black \
      -fill black +opaque white -format '%[fx:mean]' info: 2>/dev/null)"
    apart="$(timeout 60 convert "$shot" -crop "${cw}x${ch}+$(( x + cx ))+$(( y + cy ))" +repage \
      \( "$scene" -alpha off -crop "$corner" +repage \) -compose difference -composite -colorspace gray \
      -format '%[fx:mean]' info: 2>/dev/null)"
    awk -v b="${black:-1}" -v d="${apart:-1}" 'BEGIN { exit !(b < 0.5 && d < 0.08) }' || {
      last_reading="black $black, off the scene $apart at $corner of $area"
      return 1
    }
  done
  last_reading="black $black, off the scene $apart"
}
keep_shot() {
  [ -n "${TARVO_SCREEN_SHOTS:-}" ] || return 0
  mkdir -p "$TARVO_SCREEN_SHOTS"
  cp "$scratch/screen.png" "$TARVO_SCREEN_SHOTS/screens-$case_name-$1.png" 2>/dev/null
}
check_both() {
  local when="$1" area
  if wait_for 60 placed "$left_at" "$right_at"; then
    pass "$when: a scene and a weather window on each monitor"
  else
    fail "$when: scene windows at '$(geometries "Tarvo Scene")', weather at '$(geometries "Tarvo Weather")'"
    return
  fi
  for area in "$left_at" "$right_at"; do
    last_reading=""
    # The scene paints a moment after its window shows.
    if wait_for 60 shows "$area"; then
      pass "$when: the screen shows the scene on $area ($last_reading)"
    else
      fail "$when: the scene does not show on $area ($last_reading)"
    fi
  done
  keep_shot "$when"
}

check_both "two monitors"

timeout 30 xrandr --delmonitor RIGHT >/dev/null
if wait_for 60 placed "$left_at"; then
  pass "right monitor removed: one pair left, on the left monitor"
else
  fail "right monitor removed: scene windows at '$(geometries "Tarvo Scene")', weather at '$(geometries "Tarvo Weather")'"
fi

add_right || fail "xrandr cannot add the monitor back"
check_both "right monitor added back"

# The left monitor, the one the server's output belongs to, taken away: the
# output passes to the right one, which stays where it is (in the mixed case
# the monitor at scale 2 is then the only one), and the left one comes back.
only_right() {
  timeout 30 xrandr --delmonitor LEFT >/dev/null && timeout 30 xrandr --delmonitor RIGHT >/dev/null &&
    timeout 30 xrandr --setmonitor RIGHT 960/254x1080/286+960+0 screen >/dev/null
}
add_left_again() { timeout 30 xrandr --setmonitor LEFT 960/254x1080/286+0+0 none >/dev/null; }
if only_right; then
  if wait_for 60 placed "$right_at"; then
    pass "left monitor removed: one pair left, on the right monitor"
    last_reading=""
    if wait_for 60 shows "$right_at"; then
      pass "left monitor removed: the screen shows the scene on $right_at ($last_reading)"
    else
      fail "left monitor removed: the scene does not show on $right_at ($last_reading)"
    fi
    keep_shot "left monitor removed"
  else
    fail "left monitor removed: scene windows at '$(geometries "Tarvo Scene")', weather at '$(geometries "Tarvo Weather")'"
  fi
  add_left_again || fail "xrandr cannot add the left monitor back"
  check_both "left monitor added back"
else
  fail "xrandr cannot take the left monitor away"
fi

kill -0 "$tarvo_pid" 2>/dev/null || { fail "Tarvo ended"; tail -20 "$scratch/tarvo.log"; tarvo_pid=""; }
[ "$status" -eq 0 ] || { echo "Tarvo's log:"; tail -20 "$scratch/tarvo.log"; }
exit $status
