#!/usr/bin/env bash
# A full-screen window with a smaller window above it (a video with a chat
# beside it), on a compositing desktop, while the sleigh flies and the yeti
# walks, read back from the X server and the screen:
# - no surface of Tarvo's is viewable on that screen but the scene (the
#   window manager's desktop-type window, which only stops painting);
# - the full-screen window shows on screen as it paints itself, no snow
#   over it (but under JWM, which dims it once it is not active);
# - Tarvo and the visitors' demo (the yeti) each use under 0.5 % of a core;
# - once the full-screen window is gone, the weather, the sleigh and the
#   yeti come back, the visitors from where they stopped.
#
#   full-screen.sh DESKTOP TARVO_BINARY DESKTOP_PROBE VISITORS_DEMO
#
# DESKTOP: openbox-picom, icewm-picom or jwm-picom; all but openbox-picom
# run with TARVO_ALL_DESKTOPS=1 only. Exits 77 (skipped) when the desktop is
# not installed. With TARVO_DESKTOP_SHOTS set to a folder, leaves a
# screenshot there.
set -uo pipefail
desktop="$1"
tarvo_bin="$2"
probe="$3"
demo_bin="$4"

source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/desktop-test.sh"

case "$desktop" in
  openbox-picom) need openbox picom ;;
  icewm-picom) need icewm picom ;;
  jwm-picom) need jwm picom ;;
  *) echo "unknown desktop $desktop"; exit 2 ;;
esac
if [ "$desktop" != openbox-picom ] && [ "${TARVO_ALL_DESKTOPS:-0}" != 1 ]; then
  echo "SKIPPED: $desktop runs with TARVO_ALL_DESKTOPS=1"
  exit 77
fi

scratch="$(mktemp -d /tmp/tarvo-full-XXXXXX)"
tarvo_pid=""
demo_pid=""
full_pid=""
chat_pid=""
cleanup() {
  # shellcheck disable=SC2086
  desktop_end $tarvo_pid $demo_pid $full_pid $chat_pid
  desktop_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
own_session_bus
desktop_fresh_home "$scratch"

desktop_start_server xvfb || exit 1
start_wm() { start "${desktop%-picom}"; }
up_or_again "the window manager" 60 wm_running start_wm || {
  echo "FAIL $desktop: the window manager did not start"; cat "$scratch/desktop.log"; exit 1; }
up_or_again "picom" 60 compositor_running start_picom || {
  echo "FAIL $desktop: no compositor"; cat "$scratch/desktop.log"; exit 1; }

status=0
pass() { echo "PASS $desktop: $*"; }
fail() { echo "FAIL $desktop: $*"; status=1; }
names() { stack | cut -d' ' -f4-; }
seen() { names | grep -Eq "$1"; }
place_of() { stack | awk -v p="$1" '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", n) } n ~ p { h = $1 } END { if (h != "") print h }'; }

"$tarvo_bin" --skip-onboarding --snow --preview-santa >"$scratch/tarvo.log" 2>&1 &
tarvo_pid=$!
# The yeti walks within a second (every long wait cut short), for 45 s.
"$demo_bin" --yeti --impatient >"$scratch/demo.log" 2>&1 &
demo_pid=$!

wait_for 60 seen '^Tarvo Weather$' || { fail "no weather window"; tarvo_report; exit 1; }
wait_for 60 seen '^Tarvo Yeti$' || { fail "the yeti never walked in"; tarvo_report "$scratch/demo.log"; exit 1; }
wait_for 60 seen '^Tarvo Santa$' || { fail "the sleigh never flew"; tarvo_report; exit 1; }

# The full-screen window, then the chat window, which the manager stacks
# above it (it takes the focus, and the full-screen window leaves the top
# layer with it).
"$probe" window "Matrix Full Screen" 0 0 1920 1080 fullscreen >"$scratch/full.out" &
full_pid=$!
wait_for 60 grep -qs mapped "$scratch/full.out" || fail "the full-screen window never showed"
"$probe" window "Matrix Chat" 1400 500 480 400 >"$scratch/chat.out" &
chat_pid=$!
wait_for 60 grep -qs mapped "$scratch/chat.out" || fail "the chat window never showed"
chat_above() {
  local full chat
  full="$(place_of '^Matrix Full Screen')"
  chat="$(place_of '^Matrix Chat')"
  [ -n "$full" ] && [ -n "$chat" ] && [ "$chat" -gt "$full" ]
}
wait_for 30 chat_above || { fail "the chat window is not above the full-screen window"; stack; }

# Nothing of Tarvo's (nor of the demo's visitors) stays viewable: read a
# few times over the seconds the sleigh would take to cross.
ours='^Tarvo '
nothing_ours() { ! names | grep -E "$ours" | grep -vq '^Tarvo Scene$'; }
wait_for 30 nothing_ours || true
still=0
for i in 1 2 3 4 5 6; do
  nothing_ours || { still=$(( still + 1 )); names | grep -E "$ours" | grep -v '^Tarvo Scene$' | sed 's/^/  viewable: /'; }
  sleep 1
done
if [ "$still" -eq 0 ]; then
  pass "no surface of Tarvo's viewable under the full-screen window"
else
  fail "surfaces of Tarvo's viewable under the full-screen window in $still of six reads"
fi

# The full-screen window shows as it paints itself left of the chat window
# and above the work area's bottom edge (IceWM's taskbar stays above a
# full-screen window that lost the focus): magenta, no flake over it. A
# compositor shows a newly mapped window on a later frame, so the first
# screens may still show the desktop. JWM's theme dims every window that is
# not active, the full-screen one too: there the colour tells nothing.
shot="$scratch/shot.png"
magenta=""
area_bottom="$(timeout 30 xprop -root _NET_WORKAREA 2>/dev/null | awk -F'[=,]' 'NF >= 5 { print $3 + $5; exit }')"
[ -n "$area_bottom" ] && [ "$area_bottom" -gt 540 ] && [ "$area_bottom" -le 1080 ] || area_bottom=1080
full_shown() {
  timeout 60 import -window root "$shot" 2>/dev/null || return 1
  magenta="$(timeout 60 convert "$shot" -crop "1300x${area_bottom}+0+0" +repage -fuzz 8% -fill white -opaque '#ff00ff' \
    -fill black +opaque white -format '%[fx:mean]' info: 2>/dev/null)"
  awk -v m="${magenta:-0}" 'BEGIN { exit !(m >= 0.999) }'
}
if [ "$desktop" = jwm-picom ]; then
  echo "note: JWM dims the full-screen window once the chat window is active; its colour is not checked"
  timeout 60 import -window root "$shot" 2>/dev/null
else
  wait_for 30 full_shown
  clean=0
  for i in 1 2 3; do
    full_shown && clean=$(( clean + 1 ))
    sleep 1
  done
  if [ "$clean" -eq 3 ]; then
    pass "the full-screen window shows whole beside the chat window (magenta $magenta)"
  else
    fail "something painted over the full-screen window (magenta $magenta, $clean of three screens clean)"
  fi
fi
if [ -n "${TARVO_DESKTOP_SHOTS:-}" ]; then
  mkdir -p "$TARVO_DESKTOP_SHOTS"
  cp "$shot" "$TARVO_DESKTOP_SHOTS/full-screen-$desktop.png" 2>/dev/null
fi

if cpu_share "$tarvo_pid" 0.5; then
  pass "Tarvo uses $percent % of a core under the full-screen window"
else
  fail "Tarvo uses $percent % of a core under the full-screen window"
fi
if cpu_share "$demo_pid" 0.5; then
  pass "the yeti's walk uses $percent % of a core under the full-screen window"
else
  fail "the yeti's walk uses $percent % of a core under the full-screen window"
fi

# The full-screen window gone, the weather comes back, and the visitors go
# on: the yeti's walk had most of its way still to go, and the sleigh its
# flight.
desktop_end "$full_pid"
full_pid=""
if wait_for 60 seen '^Tarvo Weather$'; then pass "the weather is back"; else fail "the weather never came back"; fi
if wait_for 60 seen '^Tarvo Yeti$'; then pass "the yeti walks on"; else fail "the yeti never came back"; fi
if wait_for 60 seen '^Tarvo Santa$'; then pass "the sleigh flies on"; else fail "the sleigh never came back"; fi

kill -0 "$tarvo_pid" 2>/dev/null || { fail "Tarvo ended"; tail -20 "$scratch/tarvo.log"; tarvo_pid=""; }
kill -0 "$demo_pid" 2>/dev/null || { fail "the visitors' demo ended"; tail -20 "$scratch/demo.log"; demo_pid=""; }
exit $status
