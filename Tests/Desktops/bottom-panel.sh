#!/usr/bin/env bash
# Tarvo over a panel along the bottom of the screen, read back from the X
# server and the screen; the same checks for every panel in the table below:
# - the winter toys stand on the work area's bottom edge (within 2 px),
#   above the panel, whole;
# - the ground snow lies there too, on the panel's top edge, and so does the
#   dock snow's strip;
# - nothing of the snow falling in front of the windows is painted over the
#   panel: the panel's band on screen stays as it was before Tarvo started,
#   while flakes fall everywhere above it.
#
#   bottom-panel.sh PANEL TARVO_BINARY DESKTOP_PROBE
#
# Exits 77 (skipped) when the panel or its window manager is not installed.
# With TARVO_DESKTOP_SHOTS set to a folder, leaves a screenshot there.
set -uo pipefail
panel="$1"
tarvo_bin="$2"
probe="$3"

source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/desktop-test.sh"
source "$(dirname "${BASH_SOURCE[0]}")/panel-floor.sh"

# The panels: name, the programs it needs, what composites, whether its
# window is a dock that gets dock snow (IceWM's task bar is a window of the
# window manager's own, of no dock type, and gets none), and how many
# columns from the right of its band are left out of the check that nothing
# is painted over it (a clock that changes by itself). Each is started by
# start_desktop below; each panel holds still otherwise (no clock, meters or
# anything that blinks), so every change of its band is something painted
# over it.
panels='
icewm        icewm picom                      picom no  0
tint2        openbox tint2 picom              picom yes 0
xfce4-panel  openbox xfce4-panel picom        picom yes 0
lxqt-panel   openbox lxqt-panel picom         picom yes 0
mate-panel   marco mate-panel                 marco yes 0
plasma       kwin_x11 kded5 plasmashell       kwin  yes 480
'
row="$(awk -v p="$panel" '$1 == p' <<<"$panels")"
[ -n "$row" ] || { echo "unknown panel $panel"; exit 2; }
read -r -a fields <<<"$row"
n=${#fields[@]}
programs=("${fields[@]:1:n-4}")
compositor="${fields[n-3]}"
dock="${fields[n-2]}"
clock_columns="${fields[n-1]}"
need "${programs[@]}"

panel_session_start tarvo-panel "$panel"

mkdir -p "$HOME/.icewm" "$XDG_CONFIG_HOME/lxqt" "$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
cat >"$HOME/.icewm/preferences" <<'CONF'
TaskBarShowClock=0
TaskBarShowCPUStatus=0
TaskBarShowMEMStatus=0
TaskBarShowNetStatus=0
TaskBarShowMailboxStatus=0
TaskBarShowAPMStatus=0
TaskBarShowTray=0
TaskBarEnableSystemTray=0
TaskBarAutoHide=0
CONF
write_tint2rc "$scratch/tint2rc" all
# LXQt's panel with its task bar only, opaque (without a theme it is
# see-through).
cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<'CONF'
[General]
__userfile__=true
panels=panel1

[panel1]
position=Bottom
background-color=#405070
opacity=100
panelSize=32
width=100
widthPercent=true
alignment=-1
hidable=false
plugins=taskbar

[taskbar]
type=taskbar
CONF
# Xfce's panel, one along the bottom with its task list only (a panel
# without a configuration asks the user first).
cat >"$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'CONF'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=10;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="tasklist"/>
  </property>
</channel>
CONF

desktop_start_server xvfb || exit 1

start_wm() {
  case "${programs[0]}" in
    icewm) start icewm ;;
    openbox) start openbox ;;
    marco) start marco --composite --replace ;;
    kwin_x11) LIBGL_ALWAYS_SOFTWARE=1 start kwin_x11 --replace ;;
  esac
}
start_panel() {
  case "$panel" in
    tint2) start tint2 -c "$scratch/tint2rc" ;;
    xfce4-panel) start xfce4-panel ;;
    lxqt-panel) start lxqt-panel ;;
    mate-panel) start mate-panel ;;
    plasma) start_plasmashell ;;
  esac
}
# KWin and plasmashell on software GL take tens of seconds on a busy machine.
up_or_again "the window manager" 180 wm_running start_wm || {
  echo "FAIL $panel: the window manager did not start"; cat "$scratch/desktop.log"; exit 1; }
if [ "$panel" = icewm ]; then
  # Its own task bar.
  wait_for 90 panel_reserved || { echo "FAIL $panel: no panel reserved the bottom of the screen"; exit 1; }
else
  up_or_again "the panel" 180 panel_reserved start_panel || {
    echo "FAIL $panel: no panel reserved the bottom of the screen"; cat "$scratch/desktop.log"; exit 1; }
fi
if [ "$compositor" = picom ]; then
  up_or_again "picom" 60 compositor_running start_picom || {
    echo "FAIL $panel: no compositor"; cat "$scratch/desktop.log"; exit 1; }
else
  wait_for 120 compositor_running || { echo "FAIL $panel: $compositor does not composite"; exit 1; }
fi

wait_for 60 floor_settled || { echo "FAIL $panel: the panel did not hold the bottom of the screen"; exit 1; }
band="1920x$(( 1080 - floor ))+0+$floor"
# The panel's band as the panel alone paints it, once it has settled (a
# compositor shows a newly mapped window on a later frame).
before="$scratch/panel-before.png"
band_settled() {
  timeout 60 import -window root -crop "$band" +repage "$scratch/panel-a.png" 2>/dev/null || return 1
  sleep 0.5
  timeout 60 import -window root -crop "$band" +repage "$before" 2>/dev/null || return 1
  [ "$(timeout 60 compare -metric AE "$scratch/panel-a.png" "$before" null: 2>&1)" = 0 ]
}
wait_for 60 band_settled || echo "note: the panel's band never held still"

"$tarvo_bin" --skip-onboarding --snow >"$scratch/tarvo.log" 2>&1 &
tarvo_pid=$!

status=0
pass() { echo "PASS $panel: $*"; }
fail() { echo "FAIL $panel: $*"; status=1; }
seen() { stack | cut -d' ' -f4- | grep -q "^$1"; }

wait_for 60 seen "Tarvo Weather" || { fail "no weather window"; tarvo_report; exit 1; }
wait_for 90 seen "Tarvo Toy Tree" || { fail "no toys"; tarvo_report; exit 1; }

# Every tree stands whole on the work area's bottom edge: its hit panel
# (laid over its picture, cut to where the toys may stand) ends there and is
# as tall as the picture.
trees_on_floor() {
  local g w h x y count=0
  for g in $(geometries '^Tarvo Toy Tree'); do
    IFS='x+' read -r w h x y <<<"$g"
    [ $(( y + h )) -le "$floor" ] && [ $(( y + h )) -ge $(( floor - 2 )) ] && [ "$h" -ge 45 ] || return 1
    count=$(( count + 1 ))
  done
  [ "$count" -eq 3 ]
}
if wait_for 30 trees_on_floor; then
  pass "the trees stand on the panel's top edge ($(geometries '^Tarvo Toy Tree' | tr '\n' ' '))"
else
  fail "the trees do not stand on the work area's bottom edge at $floor: $(geometries '^Tarvo Toy Tree' | tr '\n' ' ')"
fi
# No toy reaches into the panel.
toys_above() {
  local g w h x y
  for g in $(geometries '^Tarvo Toy '); do
    IFS='x+' read -r w h x y <<<"$g"
    [ $(( y + h )) -le "$floor" ] || return 1
  done
}
if toys_above; then pass "no toy reaches into the panel"; else fail "a toy reaches into the panel: $(geometries '^Tarvo Toy ' | tr '\n' ' ')"; fi

# What the screen shows, against the scene window's own picture: where the
# two differ something of Tarvo's in front of it (flakes, ground snow) is
# painted. share_apart SHOT W H X Y: the share of such pixels in a region.
scene_id="$(timeout 30 xdotool search --name '^Tarvo Scene$' 2>/dev/null | head -1)"
share_apart() {
  timeout 60 convert "$1" -crop "${2}x${3}+${4}+${5}" +repage \( "$scratch/scene.png" -alpha off \
    -crop "${2}x${3}+${4}+${5}" +repage \) -compose difference -composite -colorspace gray \
    -threshold 12% -format '%[fx:mean]' info: 2>/dev/null
}
# Snow falls: the sky above the panel has flakes in it (so the check on the
# panel below is not passed by a screen with no snow at all), and none cross
# the panel. Five screens a second apart. The snow lying on the panel's top
# edge (its own strip window, meant to be over the panel) is left out: the
# panel is compared below that strip.
if [ "$dock" = no ]; then
  dock_on_panel || true
elif wait_for 30 dock_on_panel; then
  pass "the dock snow lies on the panel's top edge ($dock_snow)"
else
  fail "the dock snow is not on the panel's top edge at $floor: ${dock_snow:-no strip}"
fi
checked_top="$floor"
if [ -n "$dock_snow" ]; then
  IFS='x+' read -r dw dh dx dy <<<"$dock_snow"
  [ $(( dy + dh )) -gt "$checked_top" ] && checked_top=$(( dy + dh ))
fi
[ "$checked_top" -lt 1078 ] || { fail "the snow on the panel covers all of it ($dock_snow)"; checked_top=1078; }
checked_width=$(( 1920 - clock_columns ))
below="${checked_width}x$(( 1080 - checked_top ))+0+$(( checked_top - floor ))"
convert "$before" -crop "$below" +repage "$scratch/panel-below.png"
flakes_seen=no
painted_over=0
for i in 1 2 3 4 5; do
  shot="$scratch/shot-$i.png"
  timeout 60 import -window root "$shot" 2>/dev/null || continue
  [ -n "$scene_id" ] && timeout 60 import -window "$scene_id" "$scratch/scene.png" 2>/dev/null
  if [ -f "$scratch/scene.png" ]; then
    sky="$(share_apart "$shot" 1920 400 0 $(( floor - 500 )))"
    awk -v s="${sky:-0}" 'BEGIN { exit !(s > 0.0005) }' && flakes_seen=yes
  fi
  timeout 60 convert "$shot" -crop "${checked_width}x$(( 1080 - checked_top ))+0+$checked_top" +repage "$scratch/panel-now.png"
  # Plasma's panel is see-through: it shows the scene once Tarvo runs, so
  # its band is held to the first screen of the five.
  [ "$panel" = plasma ] && [ "$i" = 1 ] && cp "$scratch/panel-now.png" "$scratch/panel-below.png"
  apart="$(timeout 60 compare -metric AE -fuzz 10% "$scratch/panel-below.png" "$scratch/panel-now.png" null: 2>&1)"
  [ "${apart%%.*}" -eq 0 ] 2>/dev/null || painted_over=$(( painted_over + 1 ))
  sleep 1
done
if [ "$flakes_seen" = yes ]; then pass "snow falls above the panel"; else fail "no snow seen above the panel"; fi
if [ "$painted_over" -eq 0 ]; then
  pass "nothing painted over the panel (rows $checked_top-1079) in five screens"
else
  fail "something painted over the panel in $painted_over of five screens"
fi

# The ground snow lies on the panel's top edge: the few rows just above it
# are mostly snow, not the scene.
ground="$(share_apart "$scratch/shot-5.png" 1920 3 0 $(( floor - 4 )))"
if awk -v g="${ground:-0}" 'BEGIN { exit !(g > 0.5) }'; then
  pass "the ground snow lies on the panel's top edge ($ground)"
else
  fail "no ground snow on the panel's top edge ($ground)"
fi

# A bar that only the work area tells of, as GNOME Shell's and Cinnamon's,
# which draw their bars themselves with no window: the window manager's
# per-monitor work area (_GTK_WORKAREAS_D0) says the top 40 rows are taken,
# and the weather window's shape (as the server holds it) leaves them out.
# Only where the window manager does not publish that property itself.
case "${programs[0]}" in
  marco | kwin_x11) gtk_bar=no ;;
  *) gtk_bar=yes ;;
esac
weather_id="$(timeout 30 xdotool search --name '^Tarvo Weather$' 2>/dev/null | head -1)"
[ "$gtk_bar" = yes ] && timeout 30 xprop -root -f _GTK_WORKAREAS_D0 32c -set _GTK_WORKAREAS_D0 "0, 40, 1920, $(( floor - 40 ))"
# The extents of its shape: WxH+X+Y.
shape_extents() {
  timeout 30 xwininfo -shape -id "$weather_id" 2>/dev/null |
    awk '/shape extents/ { print; exit }' | grep -o '[0-9]*x[0-9]*+[0-9-]*+[0-9-]*'
}
top_cut() { [ "$(shape_extents)" = "1920x$(( floor - 40 ))+0+40" ]; }
if [ "$gtk_bar" = no ]; then
  :
elif [ -n "$weather_id" ] && wait_for 30 top_cut; then
  pass "the weather leaves a bar free that only the work area tells of"
else
  fail "the weather is not cut to the work area's top edge (shape $(shape_extents))"
  timeout 30 xwininfo -shape -id "$weather_id" 2>/dev/null | tail -8
fi

if [ -n "${TARVO_DESKTOP_SHOTS:-}" ]; then
  mkdir -p "$TARVO_DESKTOP_SHOTS"
  cp "$scratch/shot-5.png" "$TARVO_DESKTOP_SHOTS/panel-$panel.png" 2>/dev/null
fi
kill -0 "$tarvo_pid" 2>/dev/null || { fail "Tarvo ended"; tail -20 "$scratch/tarvo.log"; tarvo_pid=""; }
exit $status
