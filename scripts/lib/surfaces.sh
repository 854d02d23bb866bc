# Where Tarvo's scene and weather windows stand against the monitors of the
# display. Sourced by the screen-change test and the winter benchmarks.
# With $surface_probe set to the probe built with the tests
# (Tests/Winter/SurfaceProbe.cpp), a check is one short exchange with the
# server; without it, xrandr, xdotool and xwininfo answer, slowly when the
# server is busy.

# "Monitor WxH+X+Y", "Scene WxH+X+Y" and "Weather WxH+X+Y" lines: the
# monitors and the viewable scene and weather windows (absolute places).
surface_report() {
  if [ -n "${surface_probe:-}" ] && [ -x "$surface_probe" ]; then
    "$surface_probe"
    return
  fi
  xrandr --listmonitors 2>/dev/null |
    awk 'NR > 1 { g = $3; gsub(/\/[0-9]+/, "", g); print "Monitor " g }'
  local visible="" id
  for id in $(xdotool search --onlyvisible --name '^Tarvo (Scene|Weather)$' 2>/dev/null); do
    visible+=" $(printf '0x%x' "$id") "
  done
  xwininfo -root -tree 2>/dev/null | awk -v visible="$visible" '
    /"Tarvo (Scene|Weather)"/ {
      if (index(visible, " " $1 " ") == 0) next
      title = ($0 ~ /"Tarvo Scene"/) ? "Scene" : "Weather"
      for (i = 2; i < NF; i++) if ($i ~ /^[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+$/) {
        split($i, g, "+"); abs = $(i + 1); sub(/^\+/, "", abs)
        print title " " g[1] "+" abs
      }
    }'
}

# The monitors as "WxH+X+Y", one per line, sorted.
monitor_geometries() {
  surface_report | awk '$1 == "Monitor" { print $2 }' | sort
}

# Lists what is wrong with the scene and weather windows, and with the snow
# and ground windows when the snow world shows: for each kind, one line with
# the windows and the monitors when they differ. Prints nothing when every
# monitor has exactly one viewable window of each kind at its size and
# place, and there are no others.
misplaced_surfaces() {
  local report monitors title windows kinds="Scene Weather"
  report="$(surface_report)"
  monitors="$(echo "$report" | awk '$1 == "Monitor" { print $2 }' | sort)"
  echo "$report" | grep -q '^Snow ' && kinds+=" Snow"
  echo "$report" | grep -q '^WinterGround ' && kinds+=" WinterGround"
  for title in $kinds; do
    windows="$(echo "$report" | awk -v t="$title" '$1 == t { print $2 }' | sort)"
    if [ "$windows" != "$monitors" ]; then
      echo "Tarvo $title: windows [$(echo $windows)] monitors [$(echo $monitors)]"
    fi
  done
}
