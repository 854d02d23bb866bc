# Where Tarvo's scene and weather windows stand against the monitors of the
# display. Sourced by the screen-change test and the winter benchmarks.
# Three round trips per check in all (monitors, viewable windows, the tree):
# the X server is busy painting snow, and every request waits its turn.

# The monitors as "WxH+X+Y", one per line, sorted.
monitor_geometries() {
  xrandr --listmonitors 2>/dev/null |
    awk 'NR > 1 { g = $3; gsub(/\/[0-9]+/, "", g); print g }' | sort
}

# The viewable scene and weather windows as "Title WxH+X+Y" (absolute).
tarvo_surfaces() {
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

# Lists what is wrong with the scene and weather windows: for each of the
# two, one line with the windows and the monitors when they differ. Prints
# nothing when every monitor has exactly one viewable scene window and one
# weather window at its size and place, and there are no others.
misplaced_surfaces() {
  local monitors surfaces title windows
  monitors="$(monitor_geometries)"
  surfaces="$(tarvo_surfaces)"
  for title in Scene Weather; do
    windows="$(echo "$surfaces" | awk -v t="$title" '$1 == t { print $2 }' | sort)"
    if [ "$windows" != "$monitors" ]; then
      echo "Tarvo $title: windows [$(echo $windows)] monitors [$(echo $monitors)]"
    fi
  done
}
