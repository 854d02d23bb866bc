#!/usr/bin/env bash
# A full-screen window under a window manager whose _NET_CLIENT_LIST_STACKING
# is only the order the windows were mapped in (fluxbox, JWM,
# herbstluftwm), with picom: the full-screen window is mapped first, an
# ordinary one after it, and the full-screen one is then brought to the
# front. It covers its screen: read back from the screen, all of it is the
# full-screen window's own colour (no flake nor cap of a hidden window drawn
# over it), and Tarvo idles.
#
#   fullscreen.sh MANAGER TARVO_BINARY DESKTOP_PROBE
#
# MANAGER: fluxbox, jwm or herbstluftwm. Exits 77 (skipped) when it is not
# installed. With TARVO_SCREEN_SHOTS set to a folder, leaves its screenshot
# there.
set -uo pipefail
case_name="$1"
tarvo_bin="$2"
probe="$3"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
case "$case_name" in
  fluxbox | jwm | herbstluftwm) need "$case_name" picom xdotool import convert ;;
  *) echo "unknown window manager $case_name"; exit 2 ;;
esac

desktop_start_server xvfb || exit 1
start_wm() {
  case "$case_name" in
    fluxbox) start fluxbox ;;
    jwm) start jwm ;;
    # Without the packaged autostart (key bindings and a panel of its own).
    herbstluftwm) start herbstluftwm --autostart /dev/null ;;
  esac
}
up_or_again "$case_name" 60 wm_running start_wm || { echo "FAIL: $case_name did not start"; exit 1; }
up_or_again "picom" 60 compositor_running start_picom || { echo "FAIL: no compositor"; exit 1; }

start_tarvo
seen() { stack | cut -d' ' -f4- | grep -q "^$1\$"; }
wait_for 60 seen "Tarvo Scene" || { fail "no scene window"; tarvo_report; exit 1; }
wait_for 60 seen "Tarvo Weather" || fail "no weather window"

# The full-screen window first, an ordinary one after it.
"$probe" window "Full Screen" 0 0 1920 1080 fullscreen >"$scratch/full.out" &
extra_pids+=($!)
wait_for 60 grep -qs mapped "$scratch/full.out" || { fail "the full-screen window never showed"; exit 1; }
full_id="$(awk '/mapped/ { print $2; exit }' "$scratch/full.out")"
"$probe" window "Other Window" 200 200 800 500 >"$scratch/other.out" &
extra_pids+=($!)
wait_for 60 grep -qs mapped "$scratch/other.out" || { fail "the ordinary window never showed"; exit 1; }

# Whether the full-screen window is on top of every other window on the
# server (the root's children, with the clients inside frames named), but
# for Tarvo's own surfaces. Under fluxbox every frame is override-redirect,
# so the kind of window tells nothing.
full_on_top() {
  [ "$(stack | cut -d' ' -f4- | grep -v '^Tarvo ' | grep -v '^-$' | tail -1)" = "Full Screen" ]
}
activate_full() {
  timeout 30 xdotool windowactivate "$full_id" 2>/dev/null
  timeout 30 xdotool windowraise "$full_id" 2>/dev/null
  wait_for 5 full_on_top
}
wait_for 60 activate_full || echo "note: the full-screen window never came to the top: $(stack)"
echo "note: the manager's stacking list: $(timeout 30 xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null)"

# All of the screen is the window's magenta, but for nothing.
shot="$scratch/shot.png"
magenta=""
all_magenta() {
  timeout 60 import -window root "$shot" 2>/dev/null || return 1
  magenta="$(timeout 60 convert "$shot" -fuzz 8% -fill white -opaque '#ff00ff' -fill black +opaque white \
    -format '%[fx:mean]' info: 2>/dev/null)"
  awk -v m="${magenta:-0}" 'BEGIN { exit !(m >= 0.999) }'
}
if wait_for 60 all_magenta; then
  pass "nothing drawn over the full-screen window (magenta $magenta)"
else
  fail "something drawn over the full-screen window (magenta $magenta)"
  stack
fi
if [ -n "${TARVO_SCREEN_SHOTS:-}" ]; then
  mkdir -p "$TARVO_SCREEN_SHOTS"
  cp "$shot" "$TARVO_SCREEN_SHOTS/fullscreen-$case_name.png" 2>/dev/null
fi

# Tarvo idles under it.
if cpu_share "$tarvo_pid" 0.5; then
  pass "under the full-screen window Tarvo uses $percent % of a core"
else
  fail "under the full-screen window Tarvo uses $percent % of a core"
fi

kill -0 "$tarvo_pid" 2>/dev/null || { fail "Tarvo ended"; tail -20 "$scratch/tarvo.log"; tarvo_pid=""; }
exit $status
