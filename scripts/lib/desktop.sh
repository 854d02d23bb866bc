# Starts and stops a private test display (Xvfb + openbox + picom) and a
# PulseAudio server with a null sink. Sourced by scripts/test and scripts/run.
#
# desktop_start [yes|no] [xvfb|xorg]: with a compositor or without; on Xvfb
# (one fixed 1920x1080 output) or on Xorg with the dummy video driver, whose
# outputs DUMMY0..DUMMY15 take real modes, so xrandr can change the size and
# add or remove monitors (1920x1080, 1280x800 and 1024x768 are offered).

desktop_pids=()
desktop_server_pid=""
desktop_bus_pids=()
desktop_scratch=""
desktop_bus_folder=""

desktop_write_xorg_conf() {
  cat >"$1" <<'CONF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy0"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor0"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1280x800" 83.50 1280 1352 1480 1680 800 803 809 831 -hsync +vsync
  Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
  Identifier "screen0"
  Device "dummy0"
  Monitor "monitor0"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Virtual 3840 1600
    Modes "1920x1080" "1280x800" "1024x768"
  EndSubSection
EndSection
CONF
}

# desktop_start_server [xvfb|xorg]: the display server alone, on the first
# free display number; exports DISPLAY.
desktop_start_server() {
  local server="${1:-xvfb}"
  if [ "$server" = xorg ]; then
    desktop_scratch="$(mktemp -d /tmp/tarvo-xorg-XXXXXX)"
    desktop_write_xorg_conf "$desktop_scratch/xorg.conf"
    mkdir -p "$desktop_scratch/conf.d"
  fi
  # Another script may be starting a display at the same moment and take the
  # number first; the server that loses the race exits, and the next free
  # number is tried. Until it has exited the other server answers on the
  # number too, so a display counts as ours only when its lock file holds
  # our server's pid.
  local n i pid started=no xorg_failures=0
  for n in $(seq 90 140); do
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then
      continue
    fi
    export DISPLAY=":$n"
    if [ "$server" = xorg ]; then
      Xorg "$DISPLAY" -noreset -nolisten tcp -config "$desktop_scratch/xorg.conf" \
        -configdir "$desktop_scratch/conf.d" -logfile "$desktop_scratch/Xorg.log" >/dev/null 2>&1 &
    else
      # -noreset: by default the server resets when its last client leaves,
      # and a client that connects during the reset (the window manager,
      # right after the check below has let go) is turned away with "cannot
      # open display". Xorg below runs with it too.
      Xvfb "$DISPLAY" -noreset -screen 0 1920x1080x24 -nolisten tcp +extension RANDR >/dev/null 2>&1 &
    fi
    pid=$!
    for i in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      if xdpyinfo >/dev/null 2>&1 && kill -0 "$pid" 2>/dev/null \
        && [ "$(tr -d ' \n' < "/tmp/.X$n-lock" 2>/dev/null)" = "$pid" ]; then
        started=yes
        break
      fi
      sleep 0.1
    done
    if [ "$started" = yes ]; then
      desktop_server_pid="$pid"
      break
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    # Xorg that failed for another reason than a taken number will not
    # start on the next one either. A race for the number shows in its log
    # as "already active" or as a socket it could not listen on, or leaves no
    # log at all when it lost early; three such failures end the tries.
    if [ "$server" = xorg ]; then
      xorg_failures=$((xorg_failures + 1))
      if [ "$xorg_failures" -ge 3 ] || { [ -s "$desktop_scratch/Xorg.log" ] \
        && ! grep -qE "already active|listening sockets" "$desktop_scratch/Xorg.log"; }; then
        return 1
      fi
    fi
  done
  if [ "$started" != yes ]; then
    echo "The test display did not start." >&2
    return 1
  fi
}

desktop_start() {
  local with_compositor="${1:-yes}"
  desktop_start_server "${2:-xvfb}" || return 1
  openbox >/dev/null 2>&1 &
  desktop_pids+=($!)
  if [ "$with_compositor" = yes ]; then
    picom --backend xrender --no-fading-openclose >/dev/null 2>&1 &
    desktop_pids+=($!)
  fi
  # Give the window manager and the compositor a moment to take the screen.
  for i in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
    sleep 0.1
  done
  if [ "$with_compositor" = yes ]; then
    # picom takes the compositing selection within a moment of starting.
    sleep 0.5
  fi
}

# desktop_message_bus SOCKET ADDRESS_FILE: a plain message bus of our own
# listening on SOCKET, ended with the display; its address is written to
# ADDRESS_FILE and set in desktop_bus_address. False when it never came up.
desktop_message_bus() {
  local i
  # Its output, and so that of every service it starts on demand (KDE's
  # start with kwin and plasmashell), goes nowhere: a service that outlives
  # the test would otherwise hold the test's output open and the test runner
  # would wait for it.
  dbus-daemon --session --nofork --address="unix:path=$1" --print-address=3 3>"$2" >/dev/null 2>&1 &
  desktop_bus_pids+=($!)
  for i in $(seq 1 100); do
    [ -s "$2" ] && break
    sleep 0.1
  done
  [ -s "$2" ] || return 1
  desktop_bus_address="$(head -1 "$2")"
}

# desktop_system_bus DIR: a private system bus (its socket under DIR), for
# desktops that give up without one (GNOME Shell asks the system bus for
# logind's manager at start); exports DBUS_SYSTEM_BUS_ADDRESS. Nothing
# answers on it but the bus itself.
desktop_system_bus() {
  desktop_message_bus "$1/system_bus_socket" "$1/system-bus-address" || return 1
  export DBUS_SYSTEM_BUS_ADDRESS="$desktop_bus_address"
}

# desktop_session_bus: a private session bus for the programs started
# after it, as a desktop session has one; exports DBUS_SESSION_BUS_ADDRESS
# (ended with the display). Without one, the D-Bus library starts a bus
# through the X server the first time a program asks for it: it forks the
# program to run dbus-launch, which a program built with AddressSanitizer can
# hang in (the child needs the allocator another thread holds).
desktop_session_bus() {
  desktop_bus_folder="$(mktemp -d /tmp/tarvo-session-bus-XXXXXX)"
  desktop_message_bus "$desktop_bus_folder/bus" "$desktop_bus_folder/address" || return 1
  export DBUS_SESSION_BUS_ADDRESS="$desktop_bus_address"
}

# desktop_fresh_home DIR: a home under DIR as a new user's, with nothing in
# it, and no sound server (Tarvo must start without one).
desktop_fresh_home() {
  export HOME="$1/home" XDG_RUNTIME_DIR="$1/runtime"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  unset PULSE_SERVER
}

audio_start() {
  export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d /tmp/tarvo-runtime-XXXXXX)}"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Tests run with a home of their own; the server address and anonymous
  # access let them reach this server all the same.
  export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
  if pulseaudio --check 2>/dev/null; then
    return 0
  fi
  pulseaudio --daemonize=yes --exit-idle-time=-1 --system=false \
    --disallow-exit -n \
    --load="module-null-sink sink_name=tarvo_null" \
    --load="module-native-protocol-unix auth-anonymous=1" \
    --load="module-always-sink" >/dev/null 2>&1 || true
  local i
  for i in $(seq 1 50); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl set-default-sink tarvo_null >/dev/null 2>&1 || true
  desktop_started_audio=yes
}

# desktop_alive PID: the process runs (a zombie waiting to be reaped does not).
desktop_alive() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 1
  stat="${stat##*) }"
  [ -n "$stat" ] && [ "${stat%% *}" != Z ]
}

# desktop_end PID...: asks the processes to end and waits for them, killing
# any still running after ten seconds, so no stuck program holds up teardown.
desktop_end() {
  local pid i
  for pid in "$@"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "$@"; do
    for i in $(seq 1 100); do
      desktop_alive "$pid" || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# desktop_stop: ends what was started, clients before the server (a client
# that loses its display at once can hang in its own shutdown): the
# programs, then what the buses started on demand and the buses, then the
# X server.
desktop_stop() {
  local bus started=()
  desktop_end "${desktop_pids[@]}"
  desktop_pids=()
  for bus in "${desktop_bus_pids[@]}"; do
    mapfile -t -O "${#started[@]}" started < <(pgrep -P "$bus" 2>/dev/null)
  done
  desktop_end "${started[@]}"
  desktop_end "${desktop_bus_pids[@]}"
  desktop_bus_pids=()
  if [ -n "$desktop_server_pid" ]; then
    desktop_end "$desktop_server_pid"
    desktop_server_pid=""
  fi
  if [ "${desktop_started_audio:-}" = yes ]; then
    pulseaudio --kill 2>/dev/null || true
  fi
  if [ -n "$desktop_scratch" ]; then
    rm -rf "$desktop_scratch"
    desktop_scratch=""
  fi
  if [ -n "$desktop_bus_folder" ]; then
    rm -rf "$desktop_bus_folder"
    desktop_bus_folder=""
  fi
}
