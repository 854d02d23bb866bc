# What the tests of a panel along the bottom of the screen share
# (bottom-panel.sh, two-monitors.sh): the panel's top edge as the window
# manager's work area tells it, and Tarvo's windows as the X server places
# them. Sourced after Tests/support/desktop-test.sh.

# The work area's bottom edge, from _NET_WORKAREA (x, y, width, height).
workarea_bottom() {
  timeout 30 xprop -root _NET_WORKAREA 2>/dev/null | awk -F'[=,]' 'NF >= 5 { print $3 + $5; exit }'
}
panel_reserved() {
  local bottom
  bottom="$(workarea_bottom)"
  [ -n "$bottom" ] && [ "$bottom" -le 1060 ] && [ "$bottom" -gt 1000 ]
}
# A panel may take its place again once a compositor runs (tint2 makes its
# window anew for a visual with an alpha channel), the work area meanwhile
# the whole screen: the floor ($floor) counts once the panel holds it twice
# in a row.
floor=""
floor_settled() {
  local first
  panel_reserved || return 1
  first="$(workarea_bottom)"
  sleep 0.5
  panel_reserved && [ "$(workarea_bottom)" = "$first" ] && floor="$first"
}

# The geometry (WxH+X+Y) of every window whose name matches.
geometries() { stack | awk -v p="$1" '{ n = $0; sub(/^[^ ]+ [^ ]+ [^ ]+ /, "", n) } n ~ p { print $3 }'; }

# dock_on_panel [FROM TO]: the dock snow's strip (its place in $dock_snow)
# reaches 14 points down from the panel's top edge at $floor, where its snow
# lies; and lies within x FROM..TO when they are given.
dock_snow=""
dock_on_panel() {
  local dw dh dx dy
  dock_snow="$(geometries '^Tarvo Dock Snow$' | head -1)"
  [ -n "$dock_snow" ] || return 1
  IFS='x+' read -r dw dh dx dy <<<"$dock_snow"
  local edge=$(( dy + dh - 14 ))
  [ "$edge" -ge $(( floor - 2 )) ] && [ "$edge" -le $(( floor + 2 )) ] || return 1
  [ $# -lt 2 ] || { [ "$dx" -ge "$1" ] && [ $(( dx + dw )) -le "$2" ]; }
}

# The test's own scratch home, session bus and clean-up on exit, and for
# Plasma what its session tells its programs (as the desktop matrix does, with
# no window animations). $1 names the scratch folder, $2 the panel. Sets
# $scratch; the caller puts Tarvo's pid in $tarvo_pid.
panel_session_start() {
  scratch="$(mktemp -d "/tmp/$1-XXXXXX")"
  tarvo_pid=""
  trap panel_session_end EXIT
  own_session_bus
  desktop_fresh_home "$scratch"
  if [ "$2" = plasma ]; then
    plasma_session_env
  fi
  timeout 30 dbus-update-activation-environment DISPLAY XDG_RUNTIME_DIR HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
    ${KDE_FULL_SESSION:+KDE_FULL_SESSION KDE_SESSION_VERSION XDG_CURRENT_DESKTOP} >/dev/null 2>&1
}
panel_session_end() {
  # shellcheck disable=SC2086
  desktop_end $tarvo_pid
  desktop_stop
  rm -rf "$scratch"
}

# write_tint2rc FILE MONITOR: tint2 as an opaque task bar 30 px high along
# the bottom of MONITOR (all, or a number from 1, left to right).
write_tint2rc() {
  cat >"$1" <<CONF
# Background 1: opaque, no border.
rounded = 0
border_width = 0
background_color = #405070 100
border_color = #405070 100
panel_items = T
panel_size = 100% 30
panel_margin = 0 0
panel_padding = 2 0 2
panel_background_id = 1
panel_position = bottom center horizontal
panel_layer = top
panel_monitor = $2
strut_policy = follow_size
wm_menu = 0
panel_dock = 0
CONF
}
