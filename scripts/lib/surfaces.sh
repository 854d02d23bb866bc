# Where Tarvo's windows stand against the monitors of the display. Sourced by
# the screen-change test and the winter benchmarks, which set $surface_probe
# to the probe built with the tests (Tests/Winter/SurfaceProbe.cpp): one
# short exchange with the server per check, however busy it is.

# "Monitor WxH+X+Y" lines, then "<Kind> WxH+X+Y" for every viewable window
# titled "Tarvo <Kind>" (absolute places).
surface_report() {
  "$surface_probe"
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
