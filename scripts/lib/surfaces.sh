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

# The ground windows, each given as the monitor it stands in: a band as wide
# as its monitor, within it (its height follows the snow and a falling toy).
# A band that fits no monitor is given as itself.
ground_bands() {
  echo "$1" | awk '
    function parse(g, a) { split(g, a, /[x+]/) }
    $1 == "Monitor" { monitors[++n] = $2 }
    $1 == "WinterGround" { bands[++b] = $2 }
    END {
      for (i = 1; i <= b; i++) {
        parse(bands[i], w); found = bands[i]
        for (j = 1; j <= n; j++) {
          parse(monitors[j], m)
          if (w[1] == m[1] && w[3] == m[3] && w[4] >= m[4] && w[4] + w[2] <= m[4] + m[2]) found = monitors[j]
        }
        print found
      }
    }'
}

# Lists what is wrong with the scene and weather windows, and with the snow
# and ground windows when the snow world shows: for each kind, one line with
# the windows and the monitors when they differ. Prints nothing when every
# monitor has exactly one viewable window of each kind at its size and
# place (the ground: a band across the monitor, within it), and there are no
# others.
misplaced_surfaces() {
  local report monitors title windows kinds="Scene Weather"
  report="$(surface_report)"
  monitors="$(echo "$report" | awk '$1 == "Monitor" { print $2 }' | sort)"
  echo "$report" | grep -q '^Snow ' && kinds+=" Snow"
  echo "$report" | grep -q '^WinterGround ' && kinds+=" WinterGround"
  for title in $kinds; do
    if [ "$title" = WinterGround ]; then
      windows="$(ground_bands "$report" | sort)"
    else
      windows="$(echo "$report" | awk -v t="$title" '$1 == t { print $2 }' | sort)"
    fi
    if [ "$windows" != "$monitors" ]; then
      echo "Tarvo $title: windows [$(echo $windows)] monitors [$(echo $monitors)]"
    fi
  done
}
