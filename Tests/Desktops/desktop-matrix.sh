#!/usr/bin/env bash
# Tarvo on one desktop people run: its window manager (and panel) on a private
# display with a D-Bus session, the whole application with a fresh home, and
# what the X server says back:
# - the scene below the panel and every ordinary window, and above the
#   desktop's own window (Plasma's);
# - an ordinary window mapped after Tarvo: the surfaces behind windows below
#   it (and nothing of them painted over it), the ones in front above it;
# - a click on it reaches it, and a drag on it over a toy leaves the toy alone;
# - without a compositor, with a full-screen window over the screen, Tarvo
#   uses under 0.5 % of a core;
# - the scene window lies at its monitor's place, whatever the manager does
#   with desktop-type windows (awesome moves them below its bar);
# - every surface of Tarvo's is drawn at full opacity (JWM's theme makes
#   windows that are not active half transparent);
# - under a tiling manager, no snow cap covers the tile above it;
# - under mutter, the snow-cap window is no larger than the box round its
#   caps.
#
#   desktop-matrix.sh DESKTOP TARVO_BINARY DESKTOP_PROBE
#
# DESKTOP: openbox-picom, openbox, xfwm4, i3, i3-picom, mutter, kwin,
# fluxbox-picom, jwm-picom, icewm-picom, awesome-picom, herbstluftwm-picom,
# gnome-shell (GNOME Shell on X11), cinnamon.
# Exits 77 (skipped) when the desktop is not installed, and for gnome-shell
# and cinnamon unless TARVO_ALL_DESKTOPS=1 (their packages are large and they
# start slowly: see scripts/test). With
# TARVO_DESKTOP_SHOTS set to a folder, leaves a screenshot there.
set -uo pipefail
desktop="$1"
tarvo_bin="$2"
probe="$3"

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/Tests/support/desktop-test.sh"
case "$desktop" in
  gnome-shell | cinnamon)
    [ "${TARVO_ALL_DESKTOPS:-0}" = 1 ] || { echo "SKIPPED: $desktop runs with TARVO_ALL_DESKTOPS=1"; exit 77; } ;;
esac
compositing=yes
case "$desktop" in
  openbox-picom) need openbox picom ;;
  openbox) need openbox; compositing=no ;;
  xfwm4) need xfwm4 xfce4-panel ;;
  i3) need i3 i3bar; compositing=no ;;
  i3-picom) need i3 i3bar picom ;;
  mutter) need mutter ;;
  kwin) need kwin_x11 ;;
  fluxbox-picom) need fluxbox picom ;;
  jwm-picom) need jwm picom ;;
  icewm-picom) need icewm picom ;;
  awesome-picom) need awesome picom ;;
  herbstluftwm-picom) need herbstluftwm herbstclient picom ;;
  gnome-shell) need gnome-shell ;;
  cinnamon) need cinnamon ;;
  *) echo "unknown desktop $desktop"; exit 2 ;;
esac

scratch="$(mktemp -d /tmp/tarvo-matrix-XXXXXX)"
tarvo_pid=""
window_pid=""
cleanup() {
  # shellcheck disable=SC2086
  desktop_end $tarvo_pid $window_pid ${full_pid:-} ${lower_pid:-}
  desktop_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
own_session_bus
desktop_fresh_home "$scratch"

desktop_start_server xvfb || exit 1
# GNOME Shell and Cinnamon ask the system bus for logind at start and end
# without one.
case "$desktop" in
  gnome-shell | cinnamon) desktop_system_bus "$scratch" || { echo "FAIL: no private system bus"; exit 1; } ;;
esac
# What startplasma tells a Plasma session's programs: kded5 loads the status
# notifier watcher (the tray's half that items register with) only in one.
# Window animations off too (as picom's are below): on a busy machine KWin's
# opening animation takes seconds, and a screenshot may catch the ordinary
# window before it has grown to its size.
if [ "$desktop" = kwin ]; then
  export KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_CURRENT_DESKTOP=KDE
  mkdir -p "$XDG_CONFIG_HOME"
  printf '[KDE]\nAnimationDurationFactor=0\n' >"$XDG_CONFIG_HOME/kdeglobals"
fi
# Services the session bus starts (KDE's, Xfce's) need the display too.
timeout 30 dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
  ${KDE_FULL_SESSION:+KDE_FULL_SESSION KDE_SESSION_VERSION XDG_CURRENT_DESKTOP} >/dev/null 2>&1

start_wm() {
  case "$desktop" in
    openbox-picom | openbox) start openbox ;;
    xfwm4) start xfwm4 --compositor=on ;;
    i3 | i3-picom)
      cat >"$scratch/i3.conf" <<'CONF'
# i3 config file (v4)
font pango:monospace 9
bar {
  status_command while :; do echo Tarvo matrix; sleep 60; done
}
CONF
      start i3 -c "$scratch/i3.conf"
      ;;
    mutter) LIBGL_ALWAYS_SOFTWARE=1 start mutter --x11 --replace ;;
    kwin) LIBGL_ALWAYS_SOFTWARE=1 start kwin_x11 --replace ;;
    fluxbox-picom) start fluxbox ;;
    jwm-picom) start jwm ;;
    icewm-picom) start icewm ;;
    awesome-picom) start awesome ;;
    herbstluftwm-picom) start herbstluftwm ;;
    gnome-shell) XDG_SESSION_TYPE=x11 LIBGL_ALWAYS_SOFTWARE=1 start gnome-shell --x11 --replace ;;
    cinnamon) XDG_SESSION_TYPE=x11 LIBGL_ALWAYS_SOFTWARE=1 start cinnamon --replace ;;
  esac
}
# A window manager that composites itself (xfwm4, mutter, KWin, GNOME Shell,
# Cinnamon) is up once it has taken the compositing selection too.
wm_composites=no
case "$desktop" in xfwm4 | mutter | kwin | gnome-shell | cinnamon) wm_composites=yes ;; esac
wm_up() { wm_running && { [ "$wm_composites" = no ] || compositor_running; }; }
# mutter, KWin, GNOME Shell and Cinnamon on software GL take tens of seconds
# to start on a busy machine.
up_or_again "the window manager" 180 wm_up start_wm || {
  echo "FAIL: the window manager did not start"; cat "$scratch/desktop.log"; exit 1; }
# GNOME Shell opens its overview when it starts without a session of its
# own: it is closed, as a user closes it, so windows show as on a desktop.
if [ "$desktop" = gnome-shell ]; then
  overview() {
    timeout 30 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
      --method org.freedesktop.DBus.Properties."$@" 2>/dev/null
  }
  overview_open() { overview Get org.gnome.Shell OverviewActive | grep -q true; }
  overview_closed() {
    overview Set org.gnome.Shell OverviewActive '<false>' >/dev/null
    sleep 1
    ! overview_open
  }
  # It opens a moment after the shell is up.
  wait_for 30 overview_open
  wait_for 60 overview_closed || echo "note: GNOME Shell's overview did not close"
fi
# Cinnamon takes the screen before it has loaded its applets: until it says
# it runs (its run state 2, which it reaches on software GL under load only
# after tens of seconds) it shows only the override-redirect windows over
# black, no panel and no other window, and a press on a window does not
# reach it. That is the desktop starting, what a user sees of any program
# before the session is up: Tarvo starts once it runs.
if [ "$desktop" = cinnamon ]; then
  cinnamon_running() {
    timeout 30 gdbus call --session --dest org.Cinnamon --object-path /org/Cinnamon \
      --method org.Cinnamon.GetRunState 2>/dev/null | grep -q '(2,)'
  }
  wait_for 180 cinnamon_running || echo "note: Cinnamon never said it runs"
fi
case "$desktop" in
  *-picom)
    up_or_again "picom" 60 compositor_running start_picom || {
      echo "FAIL: no compositor"; cat "$scratch/desktop.log"; exit 1; }
    ;;
esac
panel_pattern='^(i3bar|xfce4-panel|Plasma$)'
desktop_pattern='^Desktop @ .* Plasma$'
panel_seen() { timeout 30 "$probe" stack | cut -d' ' -f4- | grep -Eq "$panel_pattern"; }
# Plasma's desktop window and panel, when plasmashell is installed, and
# kded5, which serves the status notifier watcher its tray shows.
start_panel() {
  case "$desktop" in
    xfwm4) start xfce4-panel ;;
    kwin)
      command -v kded5 >/dev/null && start kded5
      start plasmashell
      ;;
  esac
}
with_panel=no
if [ "$desktop" = xfwm4 ] || [[ "$desktop" == i3* ]] || { [ "$desktop" = kwin ] && command -v plasmashell >/dev/null; }; then
  with_panel=yes
  # plasmashell on software GL takes half a minute or more. i3 starts i3bar
  # itself.
  if [[ "$desktop" == i3* ]]; then
    wait_for 120 panel_seen || echo "note: no panel window seen"
  else
    up_or_again "the panel" 120 panel_seen start_panel || echo "note: no panel window seen"
  fi
fi

"$tarvo_bin" --skip-onboarding --snow >"$scratch/tarvo.log" 2>&1 &
tarvo_pid=$!

status=0
pass() { echo "PASS $desktop: $*"; }
fail() { echo "FAIL $desktop: $*"; status=1; }
seen() { stack | cut -d' ' -f4- | grep -q "^$1"; }
# Lowest and highest place of the windows whose names match.
lowest() { stack | awk -v p="$1" '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", n) } n ~ p { print $1; exit }'; }
highest() { stack | awk -v p="$1" '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", n) } n ~ p { h = $1 } END { if (h != "") print h }'; }
# Every window whose name matches the first pattern below every one matching
# the second.
all_below() {
  local top low
  top="$(highest "$1")"
  low="$(lowest "$2")"
  [ -n "$top" ] && [ -n "$low" ] && [ "$top" -lt "$low" ]
}
geometry_of() { stack | awk -v p="$1" '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", n) } n ~ p { print $3; exit }'; }

wait_for 60 seen "Tarvo Scene" || { fail "no scene window"; tarvo_report; exit 1; }
behind='^Tarvo (Scene|Winter Ground|Toy |Yeti|Santa|Shooting Star)'
front='^Tarvo (Snow|Weather)$'
if [ "$compositing" = yes ]; then
  wait_for 60 seen "Tarvo Weather" || fail "no weather window"
  wait_for 60 seen "Tarvo Winter Ground" || fail "no ground snow window"
  wait_for 60 seen "Tarvo Toy " || fail "no toy window"
fi

# A window's place and size as the server has them: WxH+X+Y.
placed_at() {
  timeout 30 xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { if (w != "") print w "x" h "+" x "+" y }'
}
# The scene lies at its monitor's place (the test display's one monitor,
# 1920x1080 at the origin). A manager may place it elsewhere first (awesome
# moves it below its bar); Tarvo puts it back.
scene_at() {
  local id
  id="$(timeout 30 xdotool search --name '^Tarvo Scene$' 2>/dev/null | head -1)"
  [ -n "$id" ] && placed_at "$id"
}
scene_in_place() { [ "$(scene_at)" = 1920x1080+0+0 ]; }
if wait_for 30 scene_in_place; then
  pass "the scene covers its monitor"
else
  fail "the scene lies at $(scene_at), not at its monitor's place 1920x1080+0+0"
fi

# Plasma's tray shows Tarvo's item: plasmashell hosts status notifier items,
# and the watcher lists Tarvo's among them.
if [ "$desktop" = kwin ] && [ "$with_panel" = yes ]; then
  watcher() {
    timeout 30 gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
      --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1" 2>/dev/null
  }
  plasma_hosts() {
    local pid
    for pid in $(pgrep -x plasmashell); do
      bus_call ListNames | grep -q "org.kde.StatusNotifierHost-$pid\b" && return 0
    done
    return 1
  }
  bus_call() {
    timeout 30 gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method "org.freedesktop.DBus.$1" "${@:2}" 2>/dev/null
  }
  # An item is named by its bus connection (and a path); Tarvo's connection
  # is one of Tarvo's process.
  tarvo_in_tray() {
    local name
    plasma_hosts || return 1
    for name in $(watcher RegisteredStatusNotifierItems | grep -o "[:a-zA-Z0-9._-]*/" | tr -d /); do
      [ "$(bus_call GetConnectionUnixProcessID "$name" | sed -n 's/.*uint32 \([0-9]*\).*/\1/p')" = "$tarvo_pid" ] &&
        return 0
    done
    return 1
  }
  if wait_for 120 tarvo_in_tray; then
    pass "the status item is in Plasma's tray"
  else
    fail "the status item is not in Plasma's tray (items: $(watcher RegisteredStatusNotifierItems))"
    grep -i tray "$scratch/tarvo.log"
  fi
fi
# The scene and everything behind windows stays below the panel.
if [ "$with_panel" = yes ]; then
  if wait_for 30 all_below "$behind" "$panel_pattern"; then pass "scene below the panel"; else fail "scene not below the panel"; stack; fi
fi
# ...and above the desktop's own window.
if stack | cut -d' ' -f4- | grep -Eq "$desktop_pattern"; then
  scene_above_desktop() {
    local scene own
    scene="$(lowest "$behind")"
    own="$(highest "$desktop_pattern")"
    [ -n "$scene" ] && [ -n "$own" ] && [ "$scene" -gt "$own" ]
  }
  if wait_for 30 scene_above_desktop; then
    pass "scene above the desktop's own window"
  else
    fail "scene not above the desktop's own window"
    stack
  fi
fi

# A toy not covered by anything follows a drag. A tree, taken high on its
# trunk: a panel along the bottom (i3bar) may cover the foot of the toys.
# The toys seen above are there for the drag (under Plasma they were once
# missing for a moment while the session settled).
if [ "$compositing" = yes ]; then
  wait_for 60 seen "Tarvo Toy " || fail "the toys went away"
fi
toy_before="$(geometry_of '^Tarvo Toy ')"
tree="$(stack | awk '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", n) } n ~ /^Tarvo Toy Tree/ { print n; exit }')"
if [ -n "$tree" ]; then
  tree_at="$(geometry_of "^$tree\$")"
  IFS='x+' read -r bw bh bx by <<<"$tree_at"
  bcx=$(( bx + bw / 2 )); bcy=$(( by + bh * 2 / 5 ))
  timeout 30 xdotool mousemove "$bcx" "$bcy" mousedown 1 mousemove $(( bcx + 30 )) $(( bcy - 10 )) \
    mousemove $(( bcx + 120 )) $(( bcy - 30 )) mouseup 1
  tree_moved() { [ "$(geometry_of "^$tree\$")" != "$tree_at" ]; }
  if wait_for 30 tree_moved; then pass "a toy follows a drag"; else fail "a drag on $tree did not move it"; fi
fi

# An ordinary window over the lower part of the screen, where the ground and
# the toys lie.
"$probe" window "Matrix Window" 0 380 1500 700 >"$scratch/window.out" &
window_pid=$!
wait_for 60 grep -qs mapped "$scratch/window.out" || fail "the ordinary window never showed"
window_id="$(awk '/mapped/ { print $2; exit }' "$scratch/window.out")"
in_order() {
  local window top_behind low_front
  window="$(lowest '^Matrix Window')"
  top_behind="$(highest "$behind")"
  [ -n "$window" ] && [ -n "$top_behind" ] && [ "$top_behind" -lt "$window" ] || return 1
  if [ "$compositing" = yes ]; then
    low_front="$(lowest "$front")"
    [ -n "$low_front" ] && [ "$low_front" -gt "$window" ] || return 1
  fi
}
if wait_for 30 in_order; then
  pass "behind-window surfaces below an ordinary window, in-front ones above it"
else
  fail "wrong stacking around an ordinary window"
  stack
fi

# Effects in front of the windows stay under the panel (i3bar: below).
if [ "$desktop" = xfwm4 ]; then
  if wait_for 30 all_below "$front" "$panel_pattern"; then pass "in-front effects below the panel"; else fail "in-front effects over the panel"; stack; fi
fi

# i3 keeps its bar out of its client lists, in an override-redirect frame of
# its own: the effects in front stay under it all the same, and what shows
# on screen where the bar lies is the bar's own picture, no snow over it.
check_effects_under_i3bar() {
  [[ "$desktop" == i3* ]] && [ "$compositing" = yes ] || return 0
  if wait_for 30 all_below "$front" '^i3bar'; then
    pass "in-front effects below i3bar"
  else
    fail "in-front effects over i3bar"
    stack
    return
  fi
  local bar_id bar_at screen_bar own_bar apart
  bar_id="$(timeout 30 xdotool search --class '^i3bar$' 2>/dev/null | head -1)"
  bar_at="$(geometry_of '^i3bar')"
  [ -n "$bar_id" ] && [ -n "$bar_at" ] || { fail "i3bar not found on screen"; return; }
  screen_bar="$scratch/screen-bar.png"
  own_bar="$scratch/own-bar.png"
  timeout 60 import -window root -crop "$bar_at" +repage "$screen_bar" 2>/dev/null
  timeout 60 import -window "$bar_id" "$own_bar" 2>/dev/null
  apart="$(timeout 60 compare -metric AE -fuzz 10% "$screen_bar" "$own_bar" null: 2>&1)"
  if [ -n "$apart" ] && [ "${apart%%.*}" -eq 0 ] 2>/dev/null; then
    pass "nothing painted over i3bar"
  else
    fail "something painted over i3bar ($apart pixels differ)"
  fi
}
check_effects_under_i3bar

# GNOME Shell and Cinnamon draw their panels in their own compositing, no
# window of their own to stack under: the panels' room is what the work
# area leaves at the top (GNOME's top bar) or the bottom (Cinnamon's panel).
# Snow falls on the screen right beside that band, yet two screenshots a
# moment apart show the band unchanged: no flake crosses the panel.
check_effects_off_shell_panel() {
  case "$desktop" in gnome-shell | cinnamon) ;; *) return 0 ;; esac
  local area top bottom band_h band beside first="$scratch/panel-1.png" second="$scratch/panel-2.png"
  area="$(timeout 30 xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\2 \4/p')"
  read -r top bottom <<<"$area"
  [ -n "${bottom:-}" ] || { fail "no work area"; return; }
  bottom=$(( top + bottom ))
  if [ "$top" -gt 0 ]; then
    band_h="$top"; band="1920x${band_h}+0+0"; beside="1920x${band_h}+0+$(( top + 4 ))"
  elif [ "$bottom" -lt 1080 ]; then
    band_h=$(( 1080 - bottom )); band="1920x${band_h}+0+${bottom}"; beside="1920x${band_h}+0+$(( bottom - band_h - 4 ))"
  else
    fail "the work area leaves no room for the panel ($area)"
    return
  fi
  differ() {
    timeout 60 compare -metric AE -fuzz 4% \( "$first" -crop "$1" +repage \) \( "$second" -crop "$1" +repage \) null: 2>&1 |
      sed 's/ .*//; s/\..*//'
  }
  panel_still=""; beside_moved=""
  # A panel's clock may turn between two screenshots: a few pairs are taken.
  panel_left_alone() {
    timeout 60 import -window root "$first" 2>/dev/null || return 1
    sleep 1
    timeout 60 import -window root "$second" 2>/dev/null || return 1
    panel_still="$(differ "$band")"; beside_moved="$(differ "$beside")"
    [ "${panel_still:-1}" -eq 0 ] 2>/dev/null && [ "${beside_moved:-0}" -gt 0 ] 2>/dev/null
  }
  if wait_for 30 panel_left_alone; then
    pass "no flake over the panel ($band unchanged while $beside_moved pixels beside it changed)"
  else
    fail "the panel's band changed ($band: ${panel_still:-?} pixels; beside it: ${beside_moved:-?})"
  fi
  if [ -n "${TARVO_DESKTOP_SHOTS:-}" ]; then
    cp "$second" "$TARVO_DESKTOP_SHOTS/$desktop-panel.png" 2>/dev/null
  fi
}
check_effects_off_shell_panel

# Nothing behind the window is painted over it: the lower band of its inside
# (where the ground and toys lie) is still its own magenta, but for a few
# falling flakes.
read -r X Y WIDTH HEIGHT < <(timeout 30 xwininfo -id "$window_id" 2>/dev/null | awk '
  /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
  /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
# A compositing manager shows a newly mapped window on a later frame (mutter
# on software GL takes up to half a minute on a busy machine): the screen is read
# again until the window shows or the limit passes.
shot="$scratch/shot.png"
# The share of magenta in a band of the screenshot: W H X Y.
magenta_in() {
  timeout 60 convert "$shot" -crop "${1}x${2}+${3}+${4}" +repage \
    -fuzz 8% -fill white -opaque '#ff00ff' -fill black +opaque white -format '%[fx:mean]' info: 2>/dev/null
}
# A compositor paints a new window a moment after it is mapped (KWin on
# software GL, under load, takes seconds), and mutter's opens it growing
# and fading in from the middle: the screenshot counts once a band across
# the middle of the window, where nothing of Tarvo lies, shows its magenta
# out to both edges.
window_painted() {
  local edge=20 m l r
  timeout 60 import -window root "$shot" 2>/dev/null || return 1
  m="$(magenta_in "$WIDTH" $(( HEIGHT / 4 )) "$X" $(( Y + HEIGHT / 4 )))"
  l="$(magenta_in "$edge" $(( HEIGHT / 4 )) "$X" $(( Y + HEIGHT / 4 )))"
  r="$(magenta_in "$edge" $(( HEIGHT / 4 )) $(( X + WIDTH - edge )) $(( Y + HEIGHT / 4 )))"
  awk -v m="${m:-0}" -v l="${l:-0}" -v r="${r:-0}" 'BEGIN { exit !(m >= 0.9 && l >= 0.9 && r >= 0.9) }'
}
if [ -n "${WIDTH:-}" ]; then
  shot_start="$(date +%s)"
  wait_for 60 window_painted || echo "note: the window's middle never showed magenta to its edges"
  echo "note: the window showed after $(( $(date +%s) - shot_start )) s"
fi

# Every surface of Tarvo's is drawn at full opacity: none of them is ever the
# active window (the ordinary window above is), and a manager's theme that
# dims windows that are not active (JWM's) leaves them alone. The opacity
# the compositor applies is the property on the window the manager made of
# it (its frame), or on the window itself.
dimmed="$(timeout 30 "$probe" opacity | awk '{ n = $0; sub(/^[^ ]+ [^ ]+ /, "", n) }
  n ~ /^Tarvo / && (($1 != "-" && $1 < 0.999) || ($2 != "-" && $2 < 0.999)) { print $1, $2, n }')"
if [ -z "$dimmed" ]; then
  pass "every surface of Tarvo's at full opacity"
else
  fail "surfaces of Tarvo's drawn translucent (frame, own opacity, name): $(echo "$dimmed" | tr '\n' ';')"
fi
if [ -n "${WIDTH:-}" ] && [ -f "$shot" ]; then
  # The band ends where a panel along the bottom starts: a window placed
  # before the panel reserved its room lies partly under it (KWin does that
  # when Plasma's panel is still settling), and the panel is no surface of
  # Tarvo's.
  bottom=$(( Y + HEIGHT ))
  panel_at="$(geometry_of "$panel_pattern")"
  if [ -n "$panel_at" ]; then
    IFS='x+' read -r pw ph px py <<<"$panel_at"
    [ "$py" -gt "$Y" ] && [ "$py" -lt "$bottom" ] && [ "$ph" -lt "$pw" ] && bottom="$py"
  fi
  # ...and where the work area ends: a bottom panel left out of the names
  # above (fluxbox's toolbar, IceWM's taskbar) reserves its room there.
  area_bottom="$(timeout 30 xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\2 \4/p' |
    awk '{ print $1 + $2 }')"
  [ -n "$area_bottom" ] && [ "$area_bottom" -gt "$Y" ] && [ "$area_bottom" -lt "$bottom" ] && bottom="$area_bottom"
  band_h=$(( HEIGHT / 4 ))
  magenta="$(magenta_in "$WIDTH" "$band_h" "$X" $(( bottom - band_h )))"
  if awk -v m="$magenta" 'BEGIN { exit !(m >= 0.9) }'; then
    pass "nothing behind painted over the window (magenta $magenta)"
  else
    fail "surfaces behind painted over the window (magenta $magenta)"
  fi
else
  fail "could not read the window back"
fi
# The scene shows where no window covers it: the top right corner of the
# screen is what the scene window holds there (but for falling snow), not
# black nor the desktop's own picture.
scene_id="$(timeout 30 xdotool search --name '^Tarvo Scene$' 2>/dev/null | head -1)"
if [ -f "$shot" ] && [ -n "$scene_id" ] && [ $(( X + WIDTH )) -lt 1800 ]; then
  timeout 60 import -window "$scene_id" "$scratch/scene.png" 2>/dev/null
  region=300x300+1600+60
  corner_shot="$scratch/corner.png"
  cp "$shot" "$corner_shot"
  # The screenshot above may come before the compositor painted that corner
  # (mutter on software GL repaints slowly under load), and a visitor (the
  # sleigh, a shooting star: windows of their own above the scene) may be
  # passing it, slowly in the checking build: both pictures are read again
  # until the corner shows the scene or the limit passes.
  scene_beside() {
    black="$(timeout 60 convert "$corner_shot" -crop "$region" +repage -fuzz 3% -fill white -opaque black \
      -fill black +opaque white -format '%[fx:mean]' info:)"
    apart="$(scene_apart "$corner_shot" "$region" "$scratch/scene.png" "$region")"
    scene_seen "$black" "$apart" && return 0
    timeout 60 import -window root "$corner_shot" 2>/dev/null
    timeout 60 import -window "$scene_id" "$scratch/scene.png" 2>/dev/null
    return 1
  }
  if wait_for 90 scene_beside; then
    pass "the scene shows beside the window (black $black, off the scene $apart)"
  else
    fail "the scene is not painted beside the window (black $black, off the scene $apart)"
    echo "--- the windows on the server:"
    stack
  fi
fi
if [ -n "${TARVO_DESKTOP_SHOTS:-}" ]; then
  mkdir -p "$TARVO_DESKTOP_SHOTS"
  cp "$shot" "$TARVO_DESKTOP_SHOTS/$desktop.png" 2>/dev/null
fi
# mutter blends a shaped window whole: there the snow-cap window itself is
# cut down to the box round its caps. Once the window's cap shows, the
# snow-cap window lies over the window's top edge and is a small part of the
# screen.
case "$desktop" in
  mutter | gnome-shell)
    caps_boxed() {
      caps_at="$(geometry_of '^Tarvo Snow$')"
      [ -n "$caps_at" ] || return 1
      IFS='x+' read -r cw ch cx cy <<<"$caps_at"
      [ $(( cw * ch )) -lt $(( 1920 * 1080 / 4 )) ] && [ "$cx" -lt $(( X + WIDTH / 2 )) ] \
        && [ $(( cx + cw )) -gt $(( X + WIDTH / 2 )) ] && [ "$cy" -lt "$Y" ] && [ $(( cy + ch )) -gt $(( Y - 80 )) ]
    }
    if [ -z "${WIDTH:-}" ]; then
      :
    elif wait_for 90 caps_boxed; then
      pass "the snow-cap window is the box round the window's cap ($caps_at)"
    else
      fail "the snow-cap window is not cut down to the window's cap (${caps_at:-not mapped}; the window at ${WIDTH}x${HEIGHT}+$X+$Y)"
    fi
    ;;
esac

# A click under the in-front effects reaches the window.
if [ -n "${WIDTH:-}" ]; then
  timeout 30 xdotool mousemove $(( X + WIDTH / 2 )) $(( Y + HEIGHT / 3 )) click 1
  if wait_for 30 grep -q '^release' "$scratch/window.out"; then pass "a click reaches the window"; else fail "a click never reached the window"; fi
fi

# A drag on the window where a toy lies behind it leaves the toy where it is.
# Toys settle after a drag before this one is tried.
toy_still() {
  local first
  first="$(geometry_of '^Tarvo Toy ')"
  [ -n "$first" ] || return 1
  sleep 0.5
  [ "$(geometry_of '^Tarvo Toy ')" = "$first" ]
}
wait_for 30 toy_still
toy="$(geometry_of '^Tarvo Toy ')"
if [ -n "$toy" ] && [ -n "${WIDTH:-}" ]; then
  IFS='x+' read -r tw th tx ty <<<"$toy"
  cx=$(( tx + tw / 2 )); cy=$(( ty + th / 2 ))
  if [ "$cx" -gt "$X" ] && [ "$cx" -lt $(( X + WIDTH )) ] && [ "$cy" -gt "$Y" ] && [ "$cy" -lt $(( Y + HEIGHT )) ]; then
    presses_before="$(grep -c '^release' "$scratch/window.out")"
    timeout 30 xdotool mousemove "$cx" "$cy" mousedown 1 mousemove $(( cx + 60 )) "$cy" mousemove $(( cx + 150 )) "$cy" mouseup 1
    released() { [ "$(grep -c '^release' "$scratch/window.out")" -gt "$presses_before" ]; }
    # The toy's window is read again until the listing has it: on a loaded
    # machine one read of the stack may come back empty.
    toy_after=""
    toy_read() { toy_after="$(geometry_of '^Tarvo Toy ')"; [ -n "$toy_after" ]; }
    if ! wait_for 60 released; then
      fail "a drag on the window never reached the window"
    elif wait_for 60 toy_read && [ "$toy_after" = "$toy" ]; then
      pass "a drag on the window leaves the toy alone"
    else
      fail "a drag on the window moved a toy ($toy -> ${toy_after:-no toy window})"
    fi
  else
    echo "note: the toy at $toy is not under the window"
  fi
fi
[ -n "$toy_before" ] || echo "note: no toy on this desktop"

# KWin's window switcher (Alt+Tab) lists every normal window that takes
# input, those out of the taskbar too: Tarvo's managed surfaces (the ground,
# the toys' panels) ask to be left out of it, and KWin, which writes back
# the state it keeps, holds them so.
if [ "$desktop" = kwin ]; then
  switcher_read() {
    local id name
    managed=0; in_switcher=""
    for id in $(timeout 30 xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
      name="$(timeout 30 xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^=]*= "\(.*\)"$/\1/p')"
      [[ "$name" == "Tarvo "* ]] || continue
      managed=$(( managed + 1 ))
      timeout 30 xprop -id "$id" _NET_WM_STATE 2>/dev/null | grep -q '_KDE_NET_WM_STATE_SKIP_SWITCHER' ||
        in_switcher="$in_switcher $name;"
    done
    [ "$managed" -gt 1 ] && [ -z "$in_switcher" ]
  }
  if wait_for 60 switcher_read; then
    pass "none of Tarvo's $managed managed surfaces is in KWin's window switcher"
  else
    fail "Tarvo's surfaces in KWin's window switcher:${in_switcher:- none of them managed}"
  fi
fi

# Tiles: under a tiling manager the ordinary window shares the screen with a
# second one below it. Snow lies on the upper tile's top edge (room is left
# above it), and no cap covers the upper tile's last lines: the lower tile's
# cap would rise into them, but the manager stacks the upper tile above it
# (though it lists the tiles in the order they were mapped).
check_tiles() {
  [ "$desktop" = herbstluftwm-picom ] || return 0
  timeout 30 herbstclient pad 0 60 >/dev/null 2>&1
  "$probe" window "Matrix Lower" 0 700 1500 300 >"$scratch/lower.out" &
  lower_pid=$!
  wait_for 60 grep -qs mapped "$scratch/lower.out" || { fail "the second tile never showed"; return; }
  local lower_id upper upper_frame
  lower_id="$(awk '/mapped/ { print $2; exit }' "$scratch/lower.out")"
  # Split: the ordinary window above, the second tile below it.
  split() {
    upper="$(placed_at "$window_id")"
    local lower
    lower="$(placed_at "$lower_id")"
    IFS='x+' read -r uw uh ux uy <<<"$upper"
    IFS='x+' read -r _ _ _ ly <<<"$lower"
    [ -n "${uh:-}" ] && [ -n "${ly:-}" ] && [ "$uy" -ge 60 ] && [ "$ly" -gt $(( uy + uh )) ]
  }
  wait_for 60 split || { fail "the tiles were not laid out one above the other ($upper)"; return; }
  upper_frame="$(geometry_of '^Matrix Window')"
  IFS='x+' read -r fw _ fx fy <<<"$upper_frame"
  local tiles="$scratch/tiles.png" scene="$scratch/tiles-scene.png" scene_id cap last
  scene_id="$(timeout 30 xdotool search --name '^Tarvo Scene$' 2>/dev/null | head -1)"
  # The upper tile's cap: rows just above its frame differ from the scene
  # behind them along most of the tile.
  cap_on_upper() {
    timeout 60 import -window root "$tiles" 2>/dev/null || return 1
    timeout 60 import -window "$scene_id" "$scene" 2>/dev/null || return 1
    cap="$(timeout 60 convert "$tiles" -crop "$(( fw - 120 ))x3+$(( fx + 60 ))+$(( fy - 4 ))" +repage \
      \( "$scene" -alpha off -crop "$(( fw - 120 ))x3+$(( fx + 60 ))+$(( fy - 4 ))" +repage \) \
      -compose difference -composite -colorspace gray -threshold 10% -format '%[fx:mean]' info: 2>/dev/null)"
    awk -v c="${cap:-0}" 'BEGIN { exit !(c >= 0.5) }'
  }
  if ! wait_for 60 cap_on_upper; then
    fail "no snow cap on the upper tile (rows above it off the scene: ${cap:-none})"
    return
  fi
  # ...and in the same picture the upper tile's last rows are its own.
  last="$(timeout 60 convert "$tiles" -crop "$(( uw - 120 ))x6+$(( ux + 60 ))+$(( uy + uh - 6 ))" +repage \
    -fuzz 8% -fill white -opaque '#ff00ff' -fill black +opaque white -format '%[fx:mean]' info: 2>/dev/null)"
  if awk -v m="${last:-0}" 'BEGIN { exit !(m >= 0.9) }'; then
    pass "no cap covers the tile above it (magenta $last; the upper tile's cap: $cap)"
  else
    fail "a cap covers the last lines of the tile above it (magenta ${last:-none})"
  fi
  if [ -n "${TARVO_DESKTOP_SHOTS:-}" ]; then
    cp "$tiles" "$TARVO_DESKTOP_SHOTS/$desktop-tiles.png" 2>/dev/null
  fi
  desktop_end "$lower_pid"
  lower_pid=""
}
check_tiles

# Without a compositor, a full-screen window leaves Tarvo idle.
if [ "$compositing" = no ]; then
  "$probe" window "Matrix Full Screen" 0 0 1920 1080 fullscreen >"$scratch/full.out" &
  full_pid=$!
  wait_for 60 grep -qs mapped "$scratch/full.out" || fail "the full-screen window never showed"
  # Tarvo has seen it once the surfaces in front of windows are off the
  # screen, and has settled once its windows stay as they are for a second;
  # then its time on a CPU is measured.
  ours() { stack | awk '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", n) } n ~ /^(Tarvo |Matrix Full Screen$)/'; }
  tarvo_settled() {
    local first
    first="$(ours)"
    grep -q 'Matrix Full Screen$' <<<"$first" || return 1
    grep -Eq ' Tarvo (Snow|Weather)$' <<<"$first" && return 1
    sleep 1
    [ "$(ours)" = "$first" ]
  }
  wait_for 120 tarvo_settled || fail "Tarvo kept surfaces in front of a full-screen window: $(ours | tr '\n' ';')"
  if cpu_share "$tarvo_pid" 0.5; then
    pass "under a full-screen window Tarvo uses $percent % of a core"
  else
    fail "under a full-screen window Tarvo uses $percent % of a core"
  fi
  desktop_end "$full_pid"
  full_pid=""
fi

kill -0 "$tarvo_pid" 2>/dev/null || { fail "Tarvo ended"; tail -20 "$scratch/tarvo.log"; tarvo_pid=""; }
exit $status
