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
# writes the user's settings. Its exit trap ends every process in `pids`,
# stops the test display and removes the folder.
bench_private() {
  scratch="$(mktemp -d "/tmp/tarvo-$1-XXXXXX")"
  pids=()
  trap bench_cleanup EXIT
  export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

bench_cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  desktop_stop
  rm -rf "$scratch"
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
