#!/usr/bin/env bash
# Snow caps on the user's windows read back from the screen where scales and
# frames are not the usual:
# - mixed: two monitors side by side, the left one at scale 1 and the right
#   one at scale 2 (QT_SCREEN_SCALE_FACTORS), openbox and picom: the right
#   monitor has a snow window over exactly its area, and a window on it gets
#   a cap along its title bar.
# - across: the same pair with a window standing across both monitors, its
#   middle on the left one: it gets its cap along its title bar on each
#   monitor, and no piece of snow anywhere over its content.
# - compiz: compiz with gtk-window-decorator drawing a theme that pads its
#   frames with an invisible border to resize by (the frame extents reach
#   10 pixels above the title bar it draws): the cap lies on the title bar's
#   drawn top edge, with no scene showing between them.
#
#   caps.sh CASE TARVO_BINARY DESKTOP_PROBE
#
# Exits 77 (skipped) when a program it needs is not installed. With
# TARVO_SCREEN_SHOTS set to a folder, leaves its screenshot there.
set -uo pipefail
case_name="$1"
tarvo_bin="$2"
probe="$3"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
padded_theme=ClearlooksRe
case "$case_name" in
  mixed | across) need openbox picom xrandr xdotool xwininfo import convert ;;
  compiz)
    need compiz gtk-window-decorator xprop xdotool xwininfo import convert
    [ -d "/usr/share/themes/$padded_theme/metacity-1" ] ||
      { echo "SKIPPED: the $padded_theme window theme is not installed"; exit 77; }
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac

desktop_start_server xvfb || exit 1
case "$case_name" in
  mixed | across)
    export QT_SCREEN_SCALE_FACTORS="LEFT=1;RIGHT=2"
    timeout 30 xrandr --setmonitor LEFT 960/254x1080/286+0+0 screen >/dev/null &&
      timeout 30 xrandr --setmonitor RIGHT 960/254x1080/286+960+0 none >/dev/null ||
      { echo "FAIL $case_name: xrandr cannot set the monitors"; exit 1; }
    start_openbox() { start openbox; }
    up_or_again "openbox" 60 wm_running start_openbox || { echo "FAIL: openbox did not start"; exit 1; }
    up_or_again "picom" 60 compositor_running start_picom || { echo "FAIL: no compositor"; exit 1; }
    # On the right monitor: 300x200 points at its scale.
    window_at=(1160 300 600 400)
    # Across the monitors' shared edge at x 960.
    [ "$case_name" = across ] && window_at=(560 300 600 400)
    ;;
  compiz)
    start_compiz() { LIBGL_ALWAYS_SOFTWARE=1 start compiz --replace decoration move place resize; }
    compiz_up() { wm_running && compositor_running; }
    up_or_again "compiz" 120 compiz_up start_compiz || { echo "FAIL: compiz did not start"; exit 1; }
    start gtk-window-decorator --replace --marco-theme "$padded_theme"
    window_at=(400 300 900 500)
    ;;
esac

"$probe" window "Caps Window" "${window_at[@]}" >"$scratch/window.out" &
extra_pids+=($!)
wait_for 60 grep -qs mapped "$scratch/window.out" || { fail "the window never showed"; exit 1; }
window_id="$(awk '/mapped/ { print $2; exit }' "$scratch/window.out")"
# The window's client area on the root: X Y W H.
client_at() {
  timeout 30 xwininfo -id "$window_id" 2>/dev/null | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { if (w != "") print x, y, w, h }'
}
shot="$scratch/screen.png"
scene="$scratch/scene.png"

# Where the top edge of the window's frame is drawn (y on the root), and how
# far its extents reach above that.
if [ "$case_name" = compiz ]; then
  extents_top() {
    timeout 30 xprop -id "$window_id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *[0-9]*, *[0-9]*, *\([0-9]*\),.*/\1/p'
  }
  # The decorator's own account of its frame (_COMPIZ_WINDOW_DECOR): the
  # top of the input area (its 7th value) and of the border drawn (15th).
  # It decorates with its default theme first, the padded one a moment later.
  padded_decoration() {
    timeout 30 xprop -id "$window_id" _COMPIZ_WINDOW_DECOR 2>/dev/null | sed 's/.*= *//' | tr -d ' ' |
      awk -F, -v e="$(extents_top)" 'NF > 15 && $7 == e && $15 < $7 { found = 1 } END { exit !found }'
  }
  # On a loaded machine the decorator now and then keeps its default theme
  # for good; one started again reads the theme anew and decorates every
  # window with it. One that still keeps it leaves nothing of Tarvo's to
  # check here: the case is skipped, not failed (Tarvo has not started).
  if ! wait_for 60 padded_decoration; then
    echo "note: no padded frame after 60 s ($(extents_top)); the decorator is started again"
    start gtk-window-decorator --replace --marco-theme "$padded_theme"
    wait_for 60 padded_decoration ||
      { echo "SKIPPED: gtk-window-decorator kept its default theme, no padded frame to test ($(extents_top))"; exit 77; }
  fi
  # Before Tarvo starts the root shows black around the window: the first
  # row down from the extents' top that is not black, in the middle of the
  # window, is the frame's drawn edge.
  drawn_top=""
  find_drawn_top() {
    local y row
    read -r X Y W H < <(client_at)
    ext_top="$(extents_top)"
    timeout 60 import -window root "$shot" 2>/dev/null || return 1
    drawn_top=""
    for (( y = Y - ext_top; y < Y; y++ )); do
      row="$(timeout 30 convert "$shot" -crop "1x1+$(( X + W / 2 ))+$y" +repage -format '%[fx:maxima.r+maxima.g+maxima.b]' info: 2>/dev/null)"
      awk -v v="${row:-0}" 'BEGIN { exit !(v > 0.1) }' && { drawn_top="$y"; break; }
    done
    [ -n "$drawn_top" ]
  }
  wait_for 60 find_drawn_top || { fail "the window's frame never showed"; exit 1; }
  padding=$(( drawn_top - (Y - ext_top) ))
  echo "note: extents top $ext_top; the frame is drawn from y $drawn_top, $padding pixels below the extents"
  [ "$padding" -gt 0 ] || { fail "the $padded_theme theme pads nothing: nothing to check"; exit 1; }
fi

start_tarvo
scene_shown() { [ -n "$(geometries "Tarvo Scene")" ]; }
wait_for 60 scene_shown || { fail "no scene window"; tarvo_report; exit 1; }

if [ "$case_name" != compiz ]; then
  snow_on_right() { geometries "Tarvo Snow" | grep -qw "960x1080+960+0"; }
  if wait_for 60 snow_on_right; then
    pass "a snow window covers the right monitor at scale 2"
  else
    fail "no snow window over the right monitor: snow windows at '$(geometries "Tarvo Snow")'"
  fi
  # The frame's top edge: openbox draws its title bar from the frame's top.
  frame="$(stack | awk '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", n) } n == "Caps Window" { print $3; exit }')"
  IFS='x+' read -r fw _ fx drawn_top <<<"$frame"
  X="$fx"
  W="$fw"
fi

# The cap: the rows just above the frame's drawn top edge differ from the
# scene behind them along the middle of the window (the ends of a cap taper
# away), while rows well above any cap show the scene. A cap floating above
# the edge leaves the scene showing right above it.
snow_shown() { stack | cut -d' ' -f4- | grep -q '^Tarvo Snow$'; }
wait_for 60 snow_shown || fail "no snow window shows"
# The scene window of the monitor holding root column $1 (one per monitor):
# its id and its top-left on the root.
scene_id=""
scene_x=0
scene_y=0
scene_at() {
  local id X Y WIDTH
  scene_id=""
  for id in $(timeout 30 xdotool search --name '^Tarvo Scene$' 2>/dev/null); do
    X="" Y="" WIDTH=""
    eval "$(timeout 30 xdotool getwindowgeometry --shell "$id" 2>/dev/null | grep -E '^(X|Y|WIDTH)=[0-9]+$')"
    if [ -n "$X" ] && [ -n "$WIDTH" ] && [ "$1" -ge "$X" ] && [ "$1" -lt $(( X + WIDTH )) ]; then
      scene_id="$id" scene_x="$X" scene_y="${Y:-0}"
      return
    fi
  done
}
cap=""
clear=""
# Each monitor's part of the window is looked at on its own (the cap is one
# piece per monitor).
parts=("$(( X + 120 )) $(( X + W - 120 ))")
[ "$case_name" = across ] && parts=("$(( X + 120 )) 940" "980 $(( X + W - 120 ))")
# The share of the root's pixels in WxH+X+Y ($1) that differ from the scene
# window's at the same place.
off_scene() {
  local w h x y
  IFS='x+' read -r w h x y <<<"$1"
  timeout 60 convert "$shot" -crop "$1" +repage \
    \( "$scene" -alpha off +repage -crop "${w}x${h}+$(( x - scene_x ))+$(( y - scene_y ))" +repage \) \
    -compose difference -composite -colorspace gray -threshold 10% -format '%[fx:mean]' info: 2>/dev/null
}
cap_on_edge() {
  timeout 60 import -window root "$shot" 2>/dev/null || return 1
  timeout 60 import -window "$scene_id" "$scene" 2>/dev/null || return 1
  cap="$(off_scene "$band")"
  clear="$(off_scene "$above")"
  awk -v c="${cap:-0}" -v a="${clear:-1}" 'BEGIN { exit !(c >= 0.5 && a < 0.2) }'
}
for part in "${parts[@]}"; do
  read -r from to <<<"$part"
  scene_at "$from"
  band="$(( to - from ))x3+$from+$(( drawn_top - 3 ))"
  above="$(( to - from ))x3+$from+$(( drawn_top - 60 ))"
  if [ -n "$scene_id" ] && wait_for 120 cap_on_edge; then
    pass "a snow cap lies on the window's drawn top edge (rows $band off the scene: $cap; rows $above: $clear)"
  else
    fail "no snow cap on the window's drawn top edge (rows $band off the scene: ${cap:-none}; rows $above: ${clear:-none})"
    grep -i "qpainter\|paint device" "$scratch/tarvo.log" | head -3
  fi
done
# No snow over the window's content: a cap laid out at the wrong scale on
# one monitor lands as a white bar across it. Falling flakes cover a few
# pixels of a row, a bar more than half of it.
if [ "$case_name" = across ]; then
  read -r cx cy cw ch < <(client_at)
  # The fullest row off the window's colour in the columns $1 to $2.
  worst_row() {
    timeout 60 convert "$shot" -crop "$(( $2 - $1 ))x${ch}+$1+$cy" +repage \( +clone -fill '#ff00ff' -colorize 100 \) \
      -compose difference -composite -colorspace gray -threshold 10% -scale "1x${ch}!" -format '%[fx:maxima]' info: 2>/dev/null
  }
  for part in "$cx 960" "960 $(( cx + cw ))"; do
    row="$(worst_row $part)"
    if [ -n "$row" ] && awk -v r="$row" 'BEGIN { exit !(r < 0.5) }'; then
      pass "no snow over the window's content in columns $part (fullest row off its colour: $row)"
    else
      fail "snow over the window's content in columns $part: a row ${row:-unread} off its colour"
    fi
  done
fi
if [ -n "${TARVO_SCREEN_SHOTS:-}" ]; then
  mkdir -p "$TARVO_SCREEN_SHOTS"
  cp "$shot" "$TARVO_SCREEN_SHOTS/caps-$case_name.png" 2>/dev/null
fi

kill -0 "$tarvo_pid" 2>/dev/null || { fail "Tarvo ended"; tail -20 "$scratch/tarvo.log"; tarvo_pid=""; }
[ "$status" -eq 0 ] || { echo "Tarvo's log:"; tail -20 "$scratch/tarvo.log"; }
exit $status
