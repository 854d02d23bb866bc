#!/usr/bin/env bash
# Tarvo on two monitors side by side at a high scale, read back from the
# screen: each monitor has a scene and a weather window of its own, over
# exactly its own area in device pixels, and the screen shows the scene on
# each. Then each monitor in turn is taken away (one pair left, on the
# monitor that stays) and put back (two pairs again, each in its place).
#
#   screens.sh CASE TARVO_BINARY DESKTOP_PROBE
#
# CASE: scale-2 (Xft.dpi 192: Qt scales both monitors by 2), mixed
# (QT_SCREEN_SCALE_FACTORS: the left monitor at 1, the right one at 2) or
# fractional (both at 1.5, on monitors whose sizes are no whole number of
# logical pixels: there every surface of a monitor, the snow's too, covers
# exactly its device pixels, and the scene reaches its edges).
# Exits 77 (skipped) when a program it needs is not installed. With
# TARVO_SCREEN_SHOTS set to a folder, leaves its screenshots there.
set -uo pipefail
case_name="$1"
tarvo_bin="$2"
probe="$3"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
need openbox picom xrandr xrdb xdotool xwininfo import convert

# The test display is one 1920x1080 output; RandR monitors split it in two,
# as two real monitors would: two halves of 960x1080, or at 1.5 a monitor of
# 1000x800 beside one of 920x1000 (1000 / 1.5 is 666.67 logical pixels).
left_at="960x1080+0+0"
right_at="960x1080+960+0"
if [ "$case_name" = fractional ]; then
  left_at="1000x800+0+0"
  right_at="920x1000+1000+0"
fi
add_left() { timeout 30 xrandr --setmonitor LEFT "$(monitor_arg "$left_at")" screen >/dev/null; }
add_right() { timeout 30 xrandr --setmonitor RIGHT "$(monitor_arg "$right_at")" none >/dev/null; }

desktop_start_server xvfb || exit 1
case "$case_name" in
  scale-2) echo "Xft.dpi: 192" | timeout 30 xrdb -merge ;;
  mixed) export QT_SCREEN_SCALE_FACTORS="LEFT=1;RIGHT=2" ;;
  fractional) export QT_SCREEN_SCALE_FACTORS="LEFT=1.5;RIGHT=1.5" ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac
add_left && add_right || { echo "FAIL $case_name: xrandr cannot set the monitors"; exit 1; }
start_openbox() { start openbox; }
up_or_again "openbox" 60 wm_running start_openbox || { echo "FAIL: openbox did not start"; exit 1; }
up_or_again "picom" 60 compositor_running start_picom || { echo "FAIL: no compositor"; exit 1; }

start_tarvo

# covers NAME AREA...: the windows of that name stand on exactly these areas.
covers() {
  local name="$1" want
  shift
  want="$(printf '%s\n' "$@" | sort | tr '\n' ' ' | sed 's/ $//')"
  [ "$(geometries "$name")" = "$want" ]
}
# snow_windows: the areas of Tarvo's snow-cap windows, mapped or not.
snow_windows() {
  local id
  for id in $(timeout 30 xdotool search --name '^Tarvo Snow$' 2>/dev/null); do
    timeout 30 xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF }
      /Absolute upper-left Y/ { y = $NF } /Width:/ { w = $NF } /Height:/ { h = $NF }
      END { if (w != "") print w "x" h "+" x "+" y }'
  done | sort | tr '\n' ' ' | sed 's/ $//'
}
snow_windows_cover() { [ "$(snow_windows)" = "$(printf '%s\n' "$@" | sort | tr '\n' ' ' | sed 's/ $//')" ]; }
# placed WHERE...: one scene and one weather window on each of these areas
# and on no other.
placed() { covers "Tarvo Scene" "$@" && covers "Tarvo Weather" "$@"; }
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
    apart="$(scene_apart "$shot" "${cw}x${ch}+$(( x + cx ))+$(( y + cy ))" "$scene" "$corner")"
    scene_seen "$black" "$apart" || {
      last_reading="black $black, off the scene $apart at $corner of $area"
      return 1
    }
  done
  last_reading="black $black, off the scene $apart"
}
# reaches_edges AREA: on the screen, the monitor's outermost columns and rows
# are as bright as those next to them inside: the scene, not the root's
# black where a window ends a pixel short, nor a dark seam where the
# neighbour's window reaches a pixel over.
reaches_edges() {
  local w h x y shot="$scratch/edges.png" pair edge inner e i
  IFS='x+' read -r w h x y <<<"$1"
  timeout 60 import -window root "$shot" 2>/dev/null || return 1
  for pair in "1x$h+$x+$y 1x$h+$((x + 1))+$y" "1x$h+$((x + w - 1))+$y 1x$h+$((x + w - 2))+$y" \
    "${w}x1+$x+$y ${w}x1+$x+$((y + 1))" "${w}x1+$x+$((y + h - 1)) ${w}x1+$x+$((y + h - 2))"; do
    read -r edge inner <<<"$pair"
    e="$(timeout 60 convert "$shot" -crop "$edge" +repage -colorspace gray -format '%[fx:mean]' info: 2>/dev/null)"
    i="$(timeout 60 convert "$shot" -crop "$inner" +repage -colorspace gray -format '%[fx:mean]' info: 2>/dev/null)"
    last_reading="the line $edge at ${e:-?}, the one inside at ${i:-?}"
    awk -v e="${e:-0}" -v i="${i:-0}" 'BEGIN { exit !(i > 0.02 && e >= 0.85 * i) }' || return 1
  done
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
  if [ "$case_name" = fractional ]; then
    # The snow over the user's windows: one window on each monitor too,
    # mapped only while a cap shows on it (none here), so read from the
    # server whether mapped or not.
    if wait_for 60 snow_windows_cover "$left_at" "$right_at"; then
      pass "$when: a snow window on each monitor"
    else
      fail "$when: snow windows at '$(snow_windows)'"
    fi
    for area in "$left_at" "$right_at"; do
      if wait_for 60 reaches_edges "$area"; then
        pass "$when: the scene reaches every edge of $area"
      else
        fail "$when: the scene does not reach the edges of $area ($last_reading)"
      fi
    done
  fi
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
    timeout 30 xrandr --setmonitor RIGHT "$(monitor_arg "$right_at")" screen >/dev/null
}
add_left_again() { timeout 30 xrandr --setmonitor LEFT "$(monitor_arg "$left_at")" none >/dev/null; }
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
