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
# once it is mapped, or nothing after 30 s (--all: xdotool otherwise takes a
# window that meets any one of the conditions).
settings_window() {
  local i w
  for i in $(seq 1 300); do
    w="$(xdotool search --all --onlyvisible --pid "$pid" --name "^Tarvo Settings$" 2>/dev/null | head -1 || true)"
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
}

# --- When a window is mapped, heard from the X server ---------------------
#
# bench_watch_maps: starts build/Benchmarks/mapwatch/tarvo_map_watch on the
# test display, logging every map to $scratch/maps.txt, and waits until it
# listens; its pid is added to the array named by $1 (ended with it).
# time_to then times a program's window from exec to the X server's
# MapNotify, with libtarvo_map_ask.so preloaded into the program to note
# when it asked for the map.
bench_watch_maps() {
  map_watch_bin="$bench_build/Benchmarks/mapwatch/tarvo_map_watch"
  map_ask_lib="$bench_build/Benchmarks/mapwatch/libtarvo_map_ask.so"
  bench_need "$map_watch_bin" "the benchmarks (mapwatch)"
  [ -f "$map_ask_lib" ] || { echo "Build the benchmarks first: $map_ask_lib is missing." >&2; exit 1; }
  map_log="$scratch/maps.txt"
  ask_log="$scratch/asks.txt"
  : >"$map_log"
  "$map_watch_bin" >"$map_log" 2>/dev/null &
  local watch=$!
  local -n owner="$1"
  owner+=("$watch")
  until grep -q '^ready' "$map_log" 2>/dev/null; do
    kill -0 "$watch" 2>/dev/null || { echo "tarvo_map_watch did not start." >&2; exit 1; }
    sleep 0.05
  done
}

# Matchers over tarvo_map_watch's lines
# ("<ms> map <window> <override-redirect> <w>x<h> <pid> "<name>""): each
# prints the time and window of the first map of PID's window that is ...
# ... the popup: an override-redirect window without a title of its own
# (named after the application, as Qt names such windows), bigger than the
# tray icon's own window (one too until the tray embeds it);
popup_map() {
  awk -v pid="$1" -v t0="$2" '$1 >= t0 && $2 == "map" && $4 == 1 && $6 == pid && ($7 == "\"\"" || $7 == "\"Tarvo\"") {
      split($5, size, "x"); if (size[1] >= 100 && size[2] >= 100) { print $1, $3; exit } }' "$map_log"
}
# ... a window of that title (any process when PID is "-").
titled_map() {
  awk -v pid="$1" -v t0="$2" -v name="\"$3\"" '$1 >= t0 && $2 == "map" && (pid == "-" || $6 == pid) {
      title = $0; sub(/^[^"]*/, "", title); if (title == name) { print $1, $3; exit } }' "$map_log"
}
bare_titled() { titled_map - "$2" "$3"; }
tarvo_titled() { titled_map "$1" "$2" "$3"; }
popup_of() { popup_map "$1" "$2"; }

# proc_start_ms PID: the wall-clock ms at which the kernel says the process
# started (its fork, in the kernel's 10 ms ticks): what Tarvo counts its
# start-up marks from.
proc_start_ms() {
  python3 - "$1" <<'EOF'
import os, sys, time
with open(f"/proc/{sys.argv[1]}/stat") as f:
    stat = f.read()
ticks = int(stat[stat.rindex(")") + 2:].split()[19])
boot, wall = time.clock_gettime(time.CLOCK_BOOTTIME), time.time()
print(round((wall - (boot - ticks / os.sysconf("SC_CLK_TCK"))) * 1000))
EOF
}

# time_to MATCH ARG -- COMMAND...: "<ms from exec to the map> <ms of it
# after the program asked for it> <ms from the process's start, as the
# kernel keeps it, to the program's asking>" for the first window
# `MATCH <its pid> <t0> ARG` finds, or "none - -" after 20 s; the program is
# then stopped. The first clock starts just before the fork.
time_to() {
  local match="$1" arg="$2" pid t0 started found="" asked result="none - -"
  shift 3
  : >"$ask_log"
  t0="$(now_ms)"
  TARVO_MAP_LOG="$ask_log" LD_PRELOAD="$map_ask_lib" "$@" >/dev/null 2>&1 &
  pid=$!
  started="$(proc_start_ms "$pid" 2>/dev/null || true)"
  while [ $(( $(now_ms) - t0 )) -lt 20000 ]; do
    found="$("$match" "$pid" "$t0" "$arg")"
    [ -n "$found" ] && break
    sleep 0.05
  done
  stop_program "$pid"
  if [ -n "$found" ]; then
    set -- $found
    asked="$(awk -v w="$2" '$2 == "ask" && $3 == w { print $1; exit }' "$ask_log")"
    result="$(( $1 - t0 )) $([ -n "$asked" ] && echo $(( $1 - asked )) || echo -)"
    result="$result $([ -n "$asked" ] && [ -n "$started" ] && echo $(( asked - started )) || echo -)"
  fi
  echo "$result"
}

# "<ms> <window manager's ms> <asked, from the process's start>" until Tarvo's welcome window is mapped
# (`--force-onboarding --snow`), and until `--show-menu`'s popup is (a tray
# must be running), each from a fresh home; "none -" when it was not.
welcome_once() { bench_fresh_home; time_to tarvo_titled "Welcome to Tarvo" -- "$1" --force-onboarding --snow; }
menu_once() { bench_fresh_home; time_to popup_of - -- "$1" --skip-onboarding --snow --show-menu; }

# bench_two_windows: two ordinary windows low on the screen, left and right,
# clear of the settings window's scene cards (ended with `pids`).
bench_two_windows() {
  xmessage -geometry 400x150+40+860 "An ordinary window" >/dev/null 2>&1 &
  pids+=($!)
  xmessage -geometry 400x150+1480+860 "Another ordinary window" >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}

# bench_cost_windows ARRAY: the two ordinary windows the cost benchmarks
# measure beside (middle of the screen, overlapping the scene's cabin), their
# pids appended to the named array.
bench_cost_windows() {
  local -n into="$1"
  xmessage -geometry 700x260+260+300 "An ordinary window" >/dev/null 2>&1 &
  into+=($!)
  xmessage -geometry 600x220+1100+560 "Another ordinary window" >/dev/null 2>&1 &
  into+=($!)
}

# bench_frame_of WINDOW: "x y width height" of the window's outermost
# parent below the root (the window manager's frame, title bar included).
bench_frame_of() {
  local id="$1" parent
  while :; do
    parent="$(xwininfo -id "$id" -tree 2>/dev/null | awk '/Parent window id:/ { print $4 }')"
    [ -z "$parent" ] && break
    xwininfo -id "$parent" 2>/dev/null | grep -q "(the root window)" && break
    id="$parent"
  done
  xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
    /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
}

# bench_brush_snow: the pointer along the top edge of every ordinary
# (xmessage) window's frame, where its cap lies, there and back, then along
# the bottom of the screen through the ground snow: 8 px steps 8 ms apart, in
# one run of xdotool so that the strokes keep their pace under load.
bench_brush_snow() {
  local w x y width height i steps=()
  for w in $(xdotool search --onlyvisible --class xmessage 2>/dev/null); do
    read -r x y width height < <(bench_frame_of "$w")
    [ -n "$height" ] || continue
    for i in $(seq 0 8 "$width"); do steps+=(mousemove $(( x + i )) $(( y - 2 )) sleep 0.008); done
    for i in $(seq "$width" -8 0); do steps+=(mousemove $(( x + i )) $(( y + 1 )) sleep 0.008); done
  done
  read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
  for i in $(seq 0 8 "$width"); do steps+=(mousemove "$i" $(( height - 10 )) sleep 0.008); done
  steps+=(mousemove $(( width / 2 )) $(( height / 2 )))
  xdotool "${steps[@]}" >/dev/null 2>&1 || true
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

# bench_start_gl_desktop kwin|mutter LOG: a display of its own with KWin or
# mutter on software GL (llvmpipe), as a Plasma or GNOME session without a
# GPU; the manager's output in LOG. Sets xserver_pid and compositor_pid (the
# manager's own process, under dbus-run-session); false, with the log on
# standard error, when it never came up.
bench_start_gl_desktop() {
  local name i
  desktop_start_server xvfb || return 1
  xserver_pid="$desktop_server_pid"
  if [ "$1" = kwin ]; then
    name=kwin_x11
    LIBGL_ALWAYS_SOFTWARE=1 dbus-run-session -- kwin_x11 --replace >"$2" 2>&1 &
  else
    name=mutter
    LIBGL_ALWAYS_SOFTWARE=1 dbus-run-session -- mutter --x11 --replace >"$2" 2>&1 &
  fi
  desktop_pids+=($!)
  # Both start slowly on software GL.
  compositor_pid=""
  for i in $(seq 1 600); do
    compositor_pid="$(bench_process_on_display "$name")"
    [ -n "$compositor_pid" ] && xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
    sleep 0.1
  done
  [ -n "$compositor_pid" ] || { echo "$1 did not start:" >&2; cat "$2" >&2; return 1; }
  sleep 5
}

# bench_start_desktop picom|kwin|mutter LOG: a display of its own with that
# desktop (KWin and mutter on software GL, see bench_start_gl_desktop); sets
# xserver_pid and compositor_pid.
bench_start_desktop() {
  case "$1" in
    picom)
      desktop_start yes
      xserver_pid="$desktop_server_pid"; compositor_pid="${desktop_pids[1]}"
      ;;
    kwin | mutter) bench_start_gl_desktop "$1" "$2" ;;
    *) echo "unknown desktop $1" >&2; return 2 ;;
  esac
}

# bench_process_on_display NAME: the pid of the process of that name that
# runs on this display.
bench_process_on_display() {
  local pid
  for pid in $(pgrep -x "$1"); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" && { echo "$pid"; return; }
  done
}
