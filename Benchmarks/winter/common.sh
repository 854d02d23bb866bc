# Shared by soak.sh, system-cost.sh and winter/fullscreen-cpu.sh: a private
# home, the test display, the Tarvo process and its samples.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/lib/bench.sh"
here="$bench_root"
build="$bench_build"
tarvo_bin="$build/Sources/Tarvo/tarvo"
bench_need "$tarvo_bin" Tarvo
scratch="$(mktemp -d /tmp/tarvo-winter-XXXXXX)"
extra_pids=()
tarvo_pid=""
winter_cleanup() {
  local pid
  [ -n "$tarvo_pid" ] && kill "$tarvo_pid" 2>/dev/null && wait "$tarvo_pid" 2>/dev/null
  for pid in "${extra_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${extra_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  desktop_stop
  rm -rf "$scratch"
}
trap winter_cleanup EXIT
trap "exit 130" INT TERM
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

# start_tarvo ARGS...: a fresh Tarvo on the test display.
start_tarvo() {
  "$tarvo_bin" --skip-onboarding "$@" >"$scratch/tarvo.log" 2>&1 &
  tarvo_pid=$!
  local i
  for i in $(seq 1 300); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Tarvo Weather"' && return 0
    kill -0 "$tarvo_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Tarvo did not open its windows." >&2
  stop_tarvo
  return 1
}

stop_tarvo() {
  [ -n "$tarvo_pid" ] || return 0
  kill "$tarvo_pid" 2>/dev/null || true
  wait "$tarvo_pid" 2>/dev/null || true
  tarvo_pid=""
}

# CPU of Tarvo over SECONDS, in percent of one core (two decimals).
measure_cpu() {
  local seconds="$1" before after
  before="$(cpu_ticks "$tarvo_pid")"
  sleep "$seconds"
  after="$(cpu_ticks "$tarvo_pid")"
  cpu_percent "$before" "$after" "$seconds" 2
}

surface_probe="$build/Tests/Winter/tarvo_surface_probe"
bench_need "$surface_probe" "the tests"
source "$here/scripts/lib/surfaces.sh"
