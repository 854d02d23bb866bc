# Starts and stops a private test display (Xvfb + openbox + picom) and a
# PulseAudio server with a null sink. Sourced by scripts/test and scripts/run.

desktop_pids=()

desktop_start() {
  local with_compositor="${1:-yes}"
  local n
  for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      break
    fi
  done
  export DISPLAY=":$n"
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp +extension RANDR >/dev/null 2>&1 &
  desktop_pids+=($!)
  local i
  for i in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdpyinfo >/dev/null 2>&1; then
    echo "The test display did not start." >&2
    return 1
  fi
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

desktop_stop() {
  local pid
  for pid in "${desktop_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${desktop_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  desktop_pids=()
  if [ "${desktop_started_audio:-}" = yes ]; then
    pulseaudio --kill 2>/dev/null || true
  fi
}
