# shellcheck shell=bash
# Sourced by the benchmark scripts: where the checkout and its build are, the
# test display (scripts/lib/desktop.sh), a private home, and the CPU and
# memory of a process read from /proc.
#
# Sets bench_root (the checkout) and bench_build (TARVO_BUILD_DIR, else
# ./build of the checkout).
bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bench_build="${TARVO_BUILD_DIR:-$bench_root/build}"
source "$bench_root/scripts/lib/desktop.sh"
ticks_per_second="$(getconf CLK_TCK)"

# bench_need PROGRAM WHAT: stops the run unless PROGRAM has been built.
bench_need() {
  [ -x "$1" ] || { echo "Build $2 first: $1 is missing." >&2; exit 1; }
}

# utime + stime of a process, in clock ticks (0 once it has gone).
cpu_ticks() {
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || { echo 0; return; }
  # Fields after the command name (which may hold spaces): state is the
  # 3rd field of the line, utime the 14th and stime the 15th.
  set -- ${stat##*) }
  echo $(( ${12} + ${13} ))
}

# Resident memory of a process, in kB.
rss_kb() {
  awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0
}

# cpu_percent TICKS_BEFORE TICKS_AFTER SECONDS [DECIMALS]: percent of one core.
cpu_percent() {
  awk -v a="$1" -v b="$2" -v hz="$ticks_per_second" -v s="$3" -v d="${4:-1}" \
    'BEGIN { printf "%.*f", d, (b - a) * 100 / hz / s }'
}

# bench_private NAME: a scratch folder /tmp/tarvo-NAME-XXXXXX holding a
# private home and runtime folder, so that no program measured reads or
# writes the user's settings. Its exit trap ends the program in `pid` and
# every process in `pids`, stops the test display and removes the folder.
bench_private() {
  scratch="$(mktemp -d "/tmp/tarvo-$1-XXXXXX")"
  pid=""
  pids=()
  trap bench_cleanup EXIT
  trap "exit 130" INT TERM
  export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

bench_cleanup() {
  local p
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  desktop_stop
  rm -rf "$scratch"
}

# bench_fresh_home: the private home emptied, as a new user's.
bench_fresh_home() {
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
  export XDG_DATA_HOME="$scratch/home/.local/share" XDG_CACHE_HOME="$scratch/home/.cache"
  rm -rf "$HOME" && mkdir -p "$HOME" "$XDG_CONFIG_HOME"
}

now_ms() { date +%s%3N; }

# settings_window: the id of the settings window of the program in `pid`
# once it is mapped, or nothing after 30 s.
settings_window() {
  local i w
  for i in $(seq 1 300); do
    w="$(xdotool search --onlyvisible --pid "$pid" --name "^Tarvo Settings$" 2>/dev/null | head -1 || true)"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
}

# bench_two_windows: two ordinary windows low on the screen, left and right,
# clear of the settings window's scene cards (ended with `pids`).
bench_two_windows() {
  xmessage -geometry 400x150+40+860 "An ordinary window" >/dev/null 2>&1 &
  pids+=($!)
  xmessage -geometry 400x150+1480+860 "Another ordinary window" >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}

# click_at X Y: a left click at that point of the screen.
click_at() {
  xdotool mousemove "$1" "$2" >/dev/null 2>&1 || true
  sleep 0.3
  xdotool click 1 >/dev/null 2>&1 || true
}

# Sets xsnow_bin, installing xsnow (Debian package) for the comparison when
# it is missing.
bench_find_xsnow() {
  xsnow_bin="$(command -v xsnow || true)"
  [ -z "$xsnow_bin" ] && [ -x /usr/games/xsnow ] && xsnow_bin=/usr/games/xsnow
  if [ -z "$xsnow_bin" ]; then
    echo "Installing xsnow (Debian package) for the comparison..." >&2
    local sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends xsnow >/dev/null
    xsnow_bin=/usr/games/xsnow
  fi
}

# Tarvo asks for a forecast at start; every request goes to a proxy that
# refuses, so nothing leaves the machine.
bench_refuse_network() {
  export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 all_proxy=http://127.0.0.1:9
  unset no_proxy NO_PROXY
}

# stop_program PID: ends a program: politely, then (after 5 s) for certain.
stop_program() {
  local i
  kill "$1" 2>/dev/null || true
  for i in $(seq 1 50); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
