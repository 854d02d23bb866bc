#!/usr/bin/env bash
# What the whole desktop spends on Tarvo and on xsnow, side by side in one run:
# the program itself, the X server and the compositor, each in percent of one
# core from utime + stime in /proc/<pid>/stat, and the program's resident
# memory. The test display is Xvfb 1920x1080 with two ordinary windows open;
# every run is measured over a span after a warm-up.
#
# Desktops: openbox + picom (xrender backend), xfwm4 with its own
# compositor, KWin (kwin_x11) and mutter on X11, each where installed (the
# last three composite themselves: the window manager's whole process counts
# as the compositor). KWin and mutter run on software GL (llvmpipe), as on a
# machine without a GPU: there the compositor copies the whole of a window
# into a texture each time it is drawn into, and blends what changed.
#
# Configurations (TARVO_CONFIGS, all of them by default, in this order):
#  - snow: `tarvo --skip-onboarding --snow`;
#  - xsnow: `xsnow -defaults` over the bare root;
#  - scene-xsnow: xsnow over Tarvo's scene (`tarvo --effect clear` started
#    first, both programs' CPU added up): what xsnow's snow costs over the
#    same picture Tarvo's snow falls on;
#  - rain storm mist leaves petals fireflies clouds clear: `tarvo
#    --skip-onboarding --effect E`;
#  - damage: another `--snow` run; every rectangle Tarvo pushes into each of
#    its windows in the TARVO_DAMAGE_SECONDS (20) after TARVO_DAMAGE_AFTER
#    seconds (30) from its start, heard from outside through the X server's
#    DAMAGE extension (Benchmarks/damagewatch): pushes, rectangles and
#    pixels per window;
#  - settings: memory after the settings window's use: `tarvo
#    --skip-onboarding --snow`, its settings window opened by a second
#    launch and used for TARVO_SETTINGS_MINUTES (5) minutes (a scene card
#    of the Scenes tab clicked, the pane scrolled, an effect tile of the
#    Effects tab clicked, in turn, every few seconds), closed (Ctrl+W),
#    and resident and proportional memory (RSS, PSS) read
#    TARVO_SETTINGS_SETTLE (20) seconds later. The scene and effect
#    changes are counted from the settings stored on disk after each
#    click; a run in which the clicks changed no scene or no effect does
#    not meet the target, whatever its memory;
#  - brushed: another `--snow` run, in which the pointer brushes both
#    windows' caps and the ground band once (xdotool). Every rectangle
#    Tarvo pushes into its snow-cap window and its ground window is heard
#    (Benchmarks/damagewatch): pushes per second in the 12 s before the
#    brush, in the 34 s from its end while the snow grows back (it takes
#    32 s) and in the 12 s after that. On the ground window only the band's
#    own redraws count (a rectangle across the whole window); the sled and
#    the toys push smaller ones. The GUI-thread stall watch
#    (Benchmarks/stallwatch) is preloaded into this run: its longest busy
#    stretch after the warm-up is the steady-running stall figure;
#  - startup: milliseconds from the process's start until Tarvo asks for
#    the welcome window (`--force-onboarding --snow`) and `--show-menu`'s
#    popup (a tray running), and until the X server maps them, as
#    Benchmarks/startup.sh times them (Benchmarks/mapwatch).
# The CPU configurations (the first three and the effects) run in
# TARVO_ROUNDS (3) interleaved rounds: each round runs every one of them
# once, in turn, so that a change of the machine's load falls on all of
# them alike; the table gives each figure's median over the rounds and the
# totals of every round, and the load average is noted before each round.
# The others run once per desktop, after the rounds. Each desktop ends with
# one line per target: its figure, the target, and met or NOT met.
#
# TARVO_SNOW_WARMUP (the warm-up by default) is the warm-up of the Tarvo
# `--snow` runs alone: 90 measures them once the snow caps have grown,
# while xsnow and the scene still start after the ordinary warm-up.
#
# With TARVO_BEFORE_BUILD set to another build, every Tarvo CPU run is
# measured twice in each round, that build's first ("before: tarvo ..."), so
# a change is compared with what came before it in one run, on the same
# desktop.
#
#   Benchmarks/system-cost.sh [seconds] [warm-up seconds] [desktops]
#   TARVO_BUILD_DIR selects the build; desktops (or TARVO_DESKTOPS): "picom
#   xfwm4 kwin mutter" by default. One desktop and a few configurations:
#   TARVO_DESKTOPS=picom TARVO_CONFIGS="snow xsnow storm rain" Benchmarks/system-cost.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
warmup="${2:-8}"
snow_warmup="${TARVO_SNOW_WARMUP:-$warmup}"
desktops="${3:-${TARVO_DESKTOPS:-picom xfwm4 kwin mutter}}"
rounds="${TARVO_ROUNDS:-3}"
before_bin=""
[ -n "${TARVO_BEFORE_BUILD:-}" ] && before_bin="$TARVO_BEFORE_BUILD/Sources/Tarvo/tarvo"
all_effects="rain storm mist leaves petals fireflies clouds clear"
configs=" ${TARVO_CONFIGS:-snow xsnow scene-xsnow $all_effects damage settings brushed startup} "
for config in $configs; do
  case " snow xsnow scene-xsnow $all_effects damage settings brushed startup " in
    *" $config "*) ;;
    *) echo "Unknown configuration $config." >&2; exit 2 ;;
  esac
done
wanted() { [[ "$configs" == *" $1 "* ]]; }
effects=""
for effect in $all_effects; do wanted "$effect" && effects="$effects $effect"; done

# The private home, scratch space, test display, cpu_ticks and rss_kb; its
# exit trap ends what extra_pids holds and the display.
source "$here/Benchmarks/winter/common.sh"
bench_find_xsnow
bench_refuse_network
stall_lib="$build/Benchmarks/stallwatch/libtarvo_stall_watch.so"
damage_watch="$build/Benchmarks/damagewatch/tarvo_damage_watch"
[ -f "$stall_lib" ] || { echo "Build the benchmarks first: $stall_lib is missing." >&2; exit 1; }
bench_need "$damage_watch" "the benchmarks (damagewatch)"

# Ends the ordinary windows and the display between desktops.
cleanup() {
  local pid
  for pid in "${extra_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${extra_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  extra_pids=()
  desktop_stop
}

percent() { cpu_percent "$1" "$2" "$seconds"; }

# Starts the display with the named desktop; sets xserver_pid and
# compositor_pid.
start_desktop() {
  case "$1" in
    xfwm4)
      desktop_start no
      xserver_pid="$desktop_server_pid"
      # xfwm4 takes the screen from openbox and composites itself.
      xfwm4 --replace --compositor=on >/dev/null 2>&1 &
      compositor_pid=$!
      desktop_pids+=("$compositor_pid")
      local i
      for i in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window \
          && xprop -root _NET_WM_NAME 2>/dev/null | grep -qv openbox && break
        sleep 0.1
      done
      sleep 1
      ;;
    *)
      bench_start_desktop "$1" "$scratch/wm.log" || return 1
      ;;
  esac
  # The same desktop for every program: two ordinary windows.
  bench_cost_windows extra_pids
  bench_watch_maps extra_pids
  sleep 1
}

# launch ARGS...: starts a program and waits out the warm-up; its pid in
# launched, or false (with its error output) when it ended early.
launch() {
  "$@" >"$scratch/out.txt" 2>"$scratch/err.txt" &
  launched=$!
  sleep "${launch_warmup:-$warmup}"
  if ! kill -0 "$launched" 2>/dev/null; then
    local status=0
    wait "$launched" || status=$?
    echo "$* exited early, exit status $status$([ "$status" -gt 128 ] && echo " (signal $((status - 128)))"):" >&2
    cat "$scratch/err.txt" >&2
    return 1
  fi
}

# sample LABEL PIDS...: the programs' CPU added up, the X server's and the
# compositor's over the span, and the first program's resident memory, as
# one line "label<TAB>program<TAB>X server<TAB>compositor<TAB>total<TAB>MB"
# of this round in rounds.txt.
sample() {
  local label="$1" p0=0 p1=0 x0 x1 c0 c1 p rss
  shift
  for p in "$@"; do p0=$(( p0 + $(cpu_ticks "$p") )); done
  x0="$(cpu_ticks "$xserver_pid")"; c0="$(cpu_ticks "$compositor_pid")"
  sleep "$seconds"
  for p in "$@"; do p1=$(( p1 + $(cpu_ticks "$p") )); done
  x1="$(cpu_ticks "$xserver_pid")"; c1="$(cpu_ticks "$compositor_pid")"
  rss="$(rss_kb "$1")"
  awk -v l="$label" -v p="$(percent "$p0" "$p1")" -v x="$(percent "$x0" "$x1")" -v c="$(percent "$c0" "$c1")" \
    -v r="$rss" 'BEGIN { printf "%s\t%.1f\t%.1f\t%.1f\t%.1f\t%d\n", l, p, x, c, p + x + c, r / 1024 }' \
    >>"$scratch/rounds.txt"
}

# measure LABEL ARGS...: runs a command, waits out the warm-up, samples it,
# ends it.
measure() {
  local label="$1"; shift
  launch "$@" || return 0
  sample "$label" "$launched"
  stop_program "$launched"
  # Let the desktop settle before the next program.
  sleep 1
}

# measure_scene_xsnow: xsnow over Tarvo's scene and its dust, both
# programs counted.
measure_scene_xsnow() {
  local scene
  launch "$tarvo_bin" --skip-onboarding --effect clear || return 0
  scene="$launched"
  if launch "$xsnow_bin" -defaults; then
    sample "xsnow -defaults over Tarvo's scene" "$launched" "$scene"
    stop_program "$launched"
  fi
  stop_program "$scene"
  sleep 1
}

# One round: every CPU configuration once, in turn.
run_round() {
  local effect
  if wanted snow; then
    [ -n "$before_bin" ] && launch_warmup="$snow_warmup" measure "before: tarvo --snow" "$before_bin" --skip-onboarding --snow
    launch_warmup="$snow_warmup" measure "tarvo --snow" "$tarvo_bin" --skip-onboarding --snow
  fi
  wanted xsnow && measure "xsnow -defaults" "$xsnow_bin" -defaults
  wanted scene-xsnow && measure_scene_xsnow
  for effect in $effects; do
    [ -n "$before_bin" ] && measure "before: tarvo --effect $effect" "$before_bin" --skip-onboarding --effect "$effect"
    measure "tarvo --effect $effect" "$tarvo_bin" --skip-onboarding --effect "$effect"
  done
  true
}

# The rounds' medians, one row per run in the order first measured, into
# table.txt ("| run | program | X server | compositor | total | resident |"),
# and printed with the totals of every round.
median_table() {
  awk -F'\t' '
    function median(list,    n, v, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    !($1 in seen) { seen[$1] = 1; order[++runs] = $1 }
    { for (c = 2; c <= 6; c++) col[$1, c] = col[$1, c] " " $c }
    END {
      for (r = 1; r <= runs; r++) {
        l = order[r]
        printf "| %s | %.1f | %.1f | %.1f | %.1f | %d MB |%s\n", l, median(col[l, 2]), median(col[l, 3]),
          median(col[l, 4]), median(col[l, 5]), median(col[l, 6]), col[l, 5]
      }
    }' "$scratch/rounds.txt" >"$scratch/medians.txt"
  sed 's/ MB |.*/ MB |/' "$scratch/medians.txt" >"$scratch/table.txt"
  echo "| run | program | X server | compositor | total | resident | totals of the rounds |"
  echo "|---|---|---|---|---|---|---|"
  sed 's/ MB |\(.*\)/ MB |\1 |/' "$scratch/medians.txt"
}

# "busy wait" of the GUI thread's longest busy stretch in a span of a stall
# watch's log (the stretch's own CPU time, and the wait that held it), or
# "0 0" when no wait of 20 ms or more began in it. The log counts from the
# application object, whose wall-clock time is its first line.
longest_stall() {
  awk -v from="$2" -v to="$3" '$1 == "clock" { c = $2 }
    $1 == "stall" && c + $4 >= from && c + $4 < to { if ($6 > b) { b = $6; w = $2 } }
    END { printf "%d %d\n", b, w }' "$1"
}

# How often Tarvo pushes its snow after the caps and the ground band were
# brushed once; sets caps_rates and band_rates (pushes a second "<in the 12 s
# before the brush> <from its end, while the snow grows back, 34 s> <in the
# 12 s after that>") or caps_missing. The stall watch is preloaded
# into this run (not into the one whose CPU is measured: its probe, 200 a
# second, costs the program a few percent of a core); stalls_from and
# stalls_to bound the steady running it covers, the brush included.
measure_brushed() {
  local pid watch w caps=() ground=() band_width t_before t_brush t_brushed t_after t_end
  caps_missing=""
  : >"$scratch/stalls.txt"
  TARVO_STALL_LOG="$scratch/stalls.txt" LD_PRELOAD="$stall_lib" "$tarvo_bin" --skip-onboarding --snow >/dev/null 2>&1 &
  pid=$!
  sleep "$warmup"
  for _ in $(seq 1 100); do
    caps=(); ground=()
    for w in $(xdotool search --pid "$pid" 2>/dev/null); do
      case "$(xdotool getwindowname "$w" 2>/dev/null)" in
        "Tarvo Snow") caps+=("$w") ;;
        "Tarvo Winter Ground") ground+=("$w") ;;
      esac
    done
    [ ${#caps[@]} -gt 0 ] && [ ${#ground[@]} -gt 0 ] && break
    sleep 0.2
  done
  if [ ${#caps[@]} -eq 0 ] || [ ${#ground[@]} -eq 0 ]; then
    caps_missing="the snow windows did not appear"
    stop_program "$pid"
    return
  fi
  band_width="$(xwininfo -id "${ground[0]}" | awk '/^ *Width:/ { print $2 }')"
  "$damage_watch" "${caps[@]}" "${ground[@]}" >"$scratch/damage.txt" 2>"$scratch/damage-err.txt" &
  watch=$!
  until grep -q '^ready' "$scratch/damage.txt" 2>/dev/null || ! kill -0 "$watch" 2>/dev/null; do sleep 0.05; done
  t_before="$(now_ms)"
  sleep 12
  t_brush="$(now_ms)"
  bench_brush_snow
  t_brushed="$(now_ms)"
  t_after=$(( t_brushed + 34000 ))
  import -window root "/tmp/tarvo-system-cost-$desktop-brushed.png" 2>/dev/null || true
  sleep $(( (t_after - $(now_ms)) / 1000 + 1 ))
  sleep 12
  t_end="$(now_ms)"
  stalls_from="$t_before"; stalls_to="$t_end"
  stop_program "$watch"
  stop_program "$pid"
  cp "$scratch/damage.txt" "/tmp/tarvo-system-cost-$desktop-damage.txt"
  # Pushes: distinct (window, server time) pairs; per kind and span.
  local rates hex=""
  for w in "${caps[@]}"; do hex="$hex $(printf '0x%x' "$w")"; done
  rates="$(awk -v caps="$hex " -v bw="$band_width" -v a="$t_before" -v b="$t_brush" -v g="$t_brushed" -v c="$t_after" \
    -v d="$t_end" '
    function span(t) { return t >= a && t < b ? 1 : t >= g && t < c ? 2 : t >= c && t < d ? 3 : 0 }
    NF == 7 {
      s = span($1); if (!s) next
      kind = index(caps, " " $2 " ") ? "caps" : ($6 == bw ? "band" : "")
      if (kind == "" || seen[kind, $2, $3]++) next
      n[kind, s]++
    }
    END {
      len[1] = (b - a) / 1000; len[2] = (c - g) / 1000; len[3] = (d - c) / 1000
      printf "%.1f %.1f %.1f %.1f %.1f %.1f\n", n["caps", 1] / len[1], n["caps", 2] / len[2], n["caps", 3] / len[3],
        n["band", 1] / len[1], n["band", 2] / len[2], n["band", 3] / len[3]
    }' "$scratch/damage.txt")"
  caps_rates="$(cut -d' ' -f1-3 <<<"$rates")"
  band_rates="$(cut -d' ' -f4-6 <<<"$rates")"
}

# The windows of the program PID, one a line: "id<TAB>name".
windows_of() {
  local w
  for w in $(xdotool search --pid "$1" 2>/dev/null); do
    printf '%s\t%s\n' "$w" "$(xdotool getwindowname "$w" 2>/dev/null)"
  done
}

# What each Tarvo window is sent in steady `--snow`: every window of the
# process at TARVO_DAMAGE_AFTER seconds is watched for TARVO_DAMAGE_SECONDS;
# prints one row per window and leaves "name pushes" lines in
# damage-counts.txt. A window made after the watch began is not in it.
measure_damage() {
  local pid watch t_from t_to after="${TARVO_DAMAGE_AFTER:-30}" span="${TARVO_DAMAGE_SECONDS:-20}"
  : >"$scratch/damage-counts.txt"
  "$tarvo_bin" --skip-onboarding --snow >/dev/null 2>&1 &
  pid=$!
  sleep "$after"
  windows_of "$pid" >"$scratch/windows.txt"
  # Each window's size and whether it is mapped, while it lives.
  local w name
  while IFS=$'\t' read -r w name; do
    printf '%s\t%s\t%s\n' "$w" "$(xwininfo -id "$w" 2>/dev/null | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
      /Map State:/ { m = $3 == "IsViewable" ? "yes" : "no" } END { print w "x" h "\t" m }' || true)" "$name"
  done <"$scratch/windows.txt" >"$scratch/windows-seen.txt"
  if ! kill -0 "$pid" 2>/dev/null || [ ! -s "$scratch/windows.txt" ]; then
    echo "tarvo --snow showed no window to watch." >&2
    stop_program "$pid"
    return
  fi
  "$damage_watch" $(cut -f1 "$scratch/windows.txt") >"$scratch/damage.txt" 2>"$scratch/damage-err.txt" &
  watch=$!
  until grep -q '^ready' "$scratch/damage.txt" 2>/dev/null || ! kill -0 "$watch" 2>/dev/null; do sleep 0.05; done
  t_from="$(now_ms)"
  sleep "$span"
  t_to="$(now_ms)"
  stop_program "$watch"
  stop_program "$pid"
  cp "$scratch/damage.txt" "/tmp/tarvo-system-cost-$desktop-steady-damage.txt"
  echo
  echo "DAMAGE per Tarvo window, tarvo --snow, ${span} s from ${after} s after its start"
  echo
  echo "| window | size | mapped | pushes | pushes/s | rectangles | pixels per push |"
  echo "|---|---|---|---|---|---|---|"
  local hex size mapped
  while IFS=$'\t' read -r w size mapped name; do
    hex="$(printf '0x%x' "$w")"
    awk -v win="$hex" -v name="${name:-(no name)}" -v size="$size" -v mapped="${mapped:-gone}" -v a="$t_from" -v b="$t_to" '
      NF == 7 && $2 == win && $1 >= a && $1 < b { rects++; px += $6 * $7; if (!seen[$3]++) pushes++ }
      END {
        printf "| %s | %s | %s | %d | %.1f | %d | %d |\n", name, size, mapped, pushes, pushes / ((b - a) / 1000),
          rects, pushes ? px / pushes : 0
        printf "%s\t%d\n", name, pushes >> "'"$scratch/damage-counts.txt"'"
      }' "$scratch/damage.txt"
  done <"$scratch/windows-seen.txt"
}

# pss_kb PID: proportional resident memory (shared pages divided among
# their users), in kB.
pss_kb() {
  awk '/^Pss:/ { print $2; exit }' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0
}

# settings_point WINDOW DX DY: the screen point DX, DY from the top left of
# the settings window's contents.
settings_point() {
  xwininfo -id "$1" 2>/dev/null | awk -v dx="$2" -v dy="$3" '/Absolute upper-left X:/ { x = $4 }
    /Absolute upper-left Y:/ { y = $4 } END { print x + dx, y + dy }'
}

# settings_choice: "scene effect" as the settings record stored on disk holds
# them ("None" for an effect left to the forecast), or nothing.
settings_choice() {
  python3 - "$XDG_CONFIG_HOME/Tarvo/settings.json" <<'PY' 2>/dev/null || true
import json, sys
record = json.loads(json.load(open(sys.argv[1]))["tarvo.settings.v1"])
print(record.get("scene"), record.get("effectOverride"))
PY
}

# Resident memory after the settings window was used for a while and closed;
# sets settings_figures ("before open closed pss rounds scene-changes
# effect-changes" in MB and counts, or empty). A change is counted when the
# stored record names another scene or effect after a click than before it.
measure_settings() {
  local minutes="${TARVO_SETTINGS_MINUTES:-5}" settle="${TARVO_SETTINGS_SETTLE:-20}" w end i=0 before open
  local choice last scenes=0 effects=0
  settings_figures=""
  launch "$tarvo_bin" --skip-onboarding --snow || return 0
  pid="$launched"; tarvo_pid="$pid"
  before="$(rss_kb "$pid")"
  # A second launch opens the running one's settings on a tab.
  "$tarvo_bin" --settings-tab 2 >/dev/null 2>&1 || true
  w="$(settings_window)"
  if [ -z "$w" ]; then
    echo "The settings window did not open." >&2
    stop_program "$pid"; pid=""
    return
  fi
  sleep 3
  last="$(settings_choice)"
  end=$(( $(now_ms) + minutes * 60000 ))
  while [ "$(now_ms)" -lt "$end" ]; do
    # The Scenes tab: a card of the first two rows (four to a row), the
    # pane scrolled down and back, every row's pictures asked for.
    "$tarvo_bin" --settings-tab 2 >/dev/null 2>&1 || true
    sleep 1
    click_at $(settings_point "$w" $(( 146 + (i % 4) * 215 )) $(( 271 + (i / 4 % 2) * 141 )))
    sleep 3
    choice="$(settings_choice)"
    [ "${choice%% *}" != "${last%% *}" ] && scenes=$(( scenes + 1 ))
    last="$choice"
    xdotool mousemove $(settings_point "$w" 400 400) click --repeat 12 --delay 80 5 >/dev/null 2>&1 || true
    sleep 1
    xdotool click --repeat 12 --delay 80 4 >/dev/null 2>&1 || true
    # The Effects tab: its nine tiles, two to a row, one after another.
    "$tarvo_bin" --settings-tab 3 >/dev/null 2>&1 || true
    sleep 1
    click_at $(settings_point "$w" $(( 246 + (i % 9 % 2) * 446 )) $(( 259 + (i % 9 / 2) * 53 )))
    sleep 3
    choice="$(settings_choice)"
    [ "${choice#* }" != "${last#* }" ] && effects=$(( effects + 1 ))
    last="$choice"
    i=$(( i + 1 ))
  done
  import -window root "/tmp/tarvo-system-cost-$desktop-settings.png" 2>/dev/null || true
  open="$(rss_kb "$pid")"
  xdotool windowactivate --sync "$w" key --clearmodifiers ctrl+w >/dev/null 2>&1 || true
  sleep "$settle"
  if xdotool search --all --onlyvisible --pid "$pid" --name "^Tarvo Settings$" >/dev/null 2>&1; then
    echo "The settings window did not close." >&2
  fi
  settings_figures="$(( before / 1024 )) $(( open / 1024 )) $(( $(rss_kb "$pid") / 1024 )) $(( $(pss_kb "$pid") / 1024 )) $i"
  settings_figures="$settings_figures $scenes $effects"
  stop_program "$pid"; pid=""; tarvo_pid=""
}

# Targets: one row each, "| what | figure | target | met |" (no verdict for
# "-").
target_row() {
  local verdict="NOT met"
  [ "$4" = yes ] && verdict=met
  [ "$4" = - ] && verdict=""
  printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$verdict"
}
# at_most FIGURE LIMIT: "yes" when the figure (a number) is at most the limit.
at_most() { awk -v a="$1" -v b="$2" 'BEGIN { print (a != "" && a + 0 <= b + 0) ? "yes" : "no" }'; }

# A brushed window stopped when it was pushed while the snow grew back (the
# brush cut something) and afterwards no more often than before the brush
# (its snow still deepens a step at a time), give or take one push in 2 s.
stopped() {
  awk -v before="$1" -v during="$2" -v after="$3" \
    'BEGIN { print (during >= 2 && after <= before + 0.5) ? "yes" : "no" }'
}

# startup_row WHAT MAPPED WM_SHARE ASKED MARK: when Tarvo asked for the
# window's map, counted from its process's start as the kernel keeps it (what
# Tarvo counts its marks from), and when the X server mapped it, counted from
# just before the fork, the window manager's share in brackets. Tarvo shows
# each window at its mark, as its start-up schedules it; met when it asked
# for the map by the mark, give or take 10 ms (showing the window takes a
# few).
startup_row() {
  local what="$1" mapped="$2" wm="$3" asked="$4" mark="$5"
  if [ "$mapped" = none ] || [ "$asked" = - ]; then
    target_row "$what, from the start" "$([ "$mapped" = none ] && echo "none in 20 s" || echo "mapped at $mapped ms")" \
      "shown at $mark ms" no
    return
  fi
  target_row "$what: asked for, from the process's start / mapped, from the launch" \
    "$asked / $mapped ms (window manager $wm ms)" \
    "shown at $mark ms (±10 ms)" "$(at_most "$asked" $(( mark + 10 )))"
}

# ratio_of RUN XSNOW_TOTAL: the run's total over xsnow's, two decimals.
ratio_of() { awk -v a="$(total_of "$1")" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b }'; }
# before_of FUNCTION RUN ARGS...: "; before: <figure>" for the before build's
# run of the same kind, when there was one.
before_of() {
  local f="$1" run="$2"; shift 2
  [ -n "$before_bin" ] && [ -n "$(total_of "before: $run")" ] && echo "; before: $("$f" "before: $run" "$@")"
  true
}
compositor_of() {
  awk -F'|' -v l="$1" '{ gsub(/^ +| +$/, "", $2) } $2 == l { gsub(/ /, "", $5); print $5 }' "$scratch/table.txt" | tail -1
}

total_of() {
  awk -F'|' -v l="$1" '{ gsub(/^ +| +$/, "", $2) } $2 == l { gsub(/ /, "", $6); print $6 }' "$scratch/table.txt" | tail -1
}

for desktop in $desktops; do
  case "$desktop" in xfwm4) needed=xfwm4 ;; kwin) needed=kwin_x11 ;; mutter) needed=mutter ;; *) needed=picom ;; esac
  if ! command -v "$needed" >/dev/null; then
    echo "$needed is not installed: that desktop is left out." >&2
    continue
  fi
  : >"$scratch/table.txt"
  : >"$scratch/rounds.txt"
  start_desktop "$desktop"
  echo
  case "$desktop" in
    picom) named="openbox + picom" ;; xfwm4) named="xfwm4 compositing" ;;
    kwin) named="KWin (kwin_x11), software GL" ;; mutter) named="mutter on X11, software GL" ;;
  esac
  echo "Desktop: Xvfb 1920x1080, $named; ${seconds} s after ${warmup} s$([ "$snow_warmup" != "$warmup" ] && echo " (tarvo --snow after $snow_warmup s)"), percent of one core, medians of $rounds rounds"
  loads=""
  if [ -n "$effects" ] || wanted snow || wanted xsnow || wanted scene-xsnow; then
    for round in $(seq 1 "$rounds"); do
      loads="$loads${loads:+; }round $round: $(cut -d' ' -f1-3 /proc/loadavg)"
      run_round
    done
    echo "Load average (1, 5, 15 min) before each round: $loads"
    echo
    median_table
  fi
  wanted damage && measure_damage
  settings_figures=""
  wanted settings && measure_settings
  caps_missing="not measured"; stalls_from=0; stalls_to=0; : >"$scratch/stalls.txt"
  wanted brushed && measure_brushed
  welcome=none; welcome_own=-; menu=none; menu_own=-
  if wanted startup; then
    read -r welcome welcome_wm welcome_own < <(welcome_once "$tarvo_bin")
    trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
    tray=$!
    sleep 1
    read -r menu menu_wm menu_own < <(menu_once "$tarvo_bin")
    stop_program "$tray"
  fi

  echo
  echo "| target | figure | target | |"
  echo "|---|---|---|---|"
  snow_total="$(total_of "tarvo --snow")"
  xsnow_total="$(total_of "xsnow -defaults")"
  if [ -n "$snow_total" ] && [ -n "$xsnow_total" ]; then
    ratio="$(ratio_of "tarvo --snow" "$xsnow_total")"
    target_row "total tarvo --snow / xsnow" "${ratio:-xsnow used no CPU} ($snow_total / $xsnow_total %)$(before_of ratio_of "tarvo --snow" "$xsnow_total")" \
      "at most 0.5 (openbox + picom, xfwm4)" "$(case "$desktop" in picom | xfwm4) at_most "$ratio" 0.5 ;; *) echo - ;; esac)"
  fi
  clear_total="$(total_of "tarvo --effect clear")"
  scene_xsnow="$(total_of "xsnow -defaults over Tarvo's scene")"
  if [ -n "$snow_total" ] && [ -n "$clear_total" ] && [ -n "$scene_xsnow" ]; then
    # Each snow's increment over the scene alone.
    ratio="$(awk -v s="$snow_total" -v x="$scene_xsnow" -v c="$clear_total" \
      'BEGIN { if (x - c > 0) printf "%.2f", (s - c) / (x - c) }')"
    target_row "tarvo --snow over its scene / xsnow over the same scene (each less the scene alone, \`--effect clear\`)" \
      "${ratio:-xsnow added nothing} (($snow_total - $clear_total) / ($scene_xsnow - $clear_total) %)" \
      "at most 1.0 (KWin, mutter)" "$(case "$desktop" in kwin | mutter) at_most "$ratio" 1.0 ;; *) echo - ;; esac)"
  fi
  for effect in rain storm; do
    [ -n "$(total_of "tarvo --effect $effect")" ] && [ -n "$xsnow_total" ] || continue
    ratio="$(ratio_of "tarvo --effect $effect" "$xsnow_total")"
    target_row "total tarvo --effect $effect / xsnow" "${ratio:-xsnow used no CPU}$(before_of ratio_of "tarvo --effect $effect" "$xsnow_total")" \
      "at most 0.8 (openbox + picom)" "$([ "$desktop" = picom ] && at_most "$ratio" 0.8 || echo -)"
  done
  if [ -n "$effects" ]; then
    listed=""
    for effect in $effects; do
      listed="$listed${listed:+, }$effect $(total_of "tarvo --effect $effect")"
    done
    target_row "total of each effect, % of one core" "$listed" "listed" -
    listed=""
    for run in "tarvo --snow" "xsnow -defaults" $(for effect in $effects; do echo "tarvo --effect $effect"; done | tr ' ' '~'); do
      run="${run//\~/ }"
      [ -n "$(compositor_of "$run")" ] && listed="$listed${listed:+, }${run#tarvo --effect } $(compositor_of "$run")"
    done
    target_row "the compositor's share of each total, % of one core" "$listed" "listed" -
  fi
  if [ -n "$(total_of "tarvo --effect fireflies")" ]; then
    echo "$desktop $(total_of "tarvo --effect fireflies") $(total_of "before: tarvo --effect fireflies")" >>"$scratch/fireflies.txt"
  fi
  if [ -n "$clear_total" ]; then
    target_row "total tarvo --effect clear" "$clear_total %$(before_of total_of "tarvo --effect clear")" \
      "at most 1 % (openbox + picom, xfwm4, KWin; mutter as low as it goes)" \
      "$([ "$desktop" = mutter ] && echo - || at_most "$clear_total" 1)"
  fi
  if wanted damage && [ -s "$scratch/damage-counts.txt" ]; then
    for name in "Tarvo Scene" "Tarvo Winter Ground"; do
      pushes="$(awk -F'\t' -v n="$name" '$1 == n { s += $2; found = 1 } END { if (found) print s }' "$scratch/damage-counts.txt")"
      target_row "DAMAGE pushes to \"$name\" in steady --snow (${TARVO_DAMAGE_SECONDS:-20} s)" \
        "${pushes:-no such window}" "0" "$([ -n "$pushes" ] && at_most "$pushes" 0 || echo -)"
    done
  fi
  if [ -n "$(cat "$scratch/table.txt")" ]; then
    read -r largest largest_run < <(awk -F'|' '$2 ~ /^ tarvo/ { mb = $7 + 0; if (mb > m) { m = mb; r = $2 } }
      END { gsub(/^ +| +$/, "", r); print m, r }' "$scratch/table.txt")
    target_row "largest resident memory of the Tarvo CPU runs" "$largest MB ($largest_run)" "listed" -
  fi
  if wanted settings; then
    if [ -n "$settings_figures" ]; then
      read -r s_before s_open s_closed s_pss s_rounds s_scenes s_effects <<<"$settings_figures"
      # Only a window that really changed the scene and the effect counts.
      s_used=no
      [ "$s_scenes" -gt 0 ] && [ "$s_effects" -gt 0 ] && s_used=yes
      target_row "resident memory ${TARVO_SETTINGS_SETTLE:-20} s after the settings window was closed (used ${TARVO_SETTINGS_MINUTES:-5} min: $s_rounds rounds of clicks, $s_scenes scene and $s_effects effect changes seen in the stored settings)" \
        "$s_closed MB (PSS $s_pss MB; $s_before MB before it opened, $s_open MB open)" "at most 100 MB" \
        "$([ "$s_used" = yes ] && at_most "$s_closed" 100 || echo no)"
    else
      target_row "resident memory after the settings window" "not measured" "at most 100 MB" no
    fi
  fi
  if wanted startup; then
    startup_row "welcome window" "$welcome" "$welcome_wm" "$welcome_own" 700
    startup_row "--show-menu popup" "$menu" "$menu_wm" "$menu_own" 1400
  fi
  if wanted brushed; then
    read -r busy wait < <(longest_stall "$scratch/stalls.txt" "$stalls_from" "$stalls_to")
    target_row "longest GUI-thread busy stretch, tarvo --snow after ${warmup} s, brush included" \
      "$([ "$wait" -gt 0 ] && echo "$busy ms (wait $wait ms)" || echo "no wait of 20 ms")" "at most 50 ms" \
      "$(at_most "$busy" 50)"
    if [ -n "$caps_missing" ]; then
      target_row "brushed caps and ground band stop" "$caps_missing" "stop after regrowth" no
    else
      read -r b1 b2 b3 <<<"$caps_rates"
      read -r g1 g2 g3 <<<"$band_rates"
      target_row "brushed caps stop (pushes/s: before, growing back, after)" "$b1, $b2, $b3" \
        "as before, once grown back" "$(stopped $b1 $b2 $b3)"
      target_row "brushed ground band stops (pushes/s: before, growing back, after)" "$g1, $g2, $g3" \
        "as before, once grown back" "$(stopped $g1 $g2 $g3)"
    fi
  fi
  cleanup
done

# Fireflies on each GL compositor against openbox + picom, in this run.
if [ -f "$scratch/fireflies.txt" ] && grep -q '^picom ' "$scratch/fireflies.txt"; then
  read -r _ picom_ff picom_ff_before < <(grep '^picom ' "$scratch/fireflies.txt")
  echo
  echo "| target | figure | target | |"
  echo "|---|---|---|---|"
  while read -r desk ff ff_before; do
    [ "$desk" = picom ] && continue
    ratio="$(awk -v a="$ff" -v b="$picom_ff" 'BEGIN { if (b > 0) printf "%.1f", a / b }')"
    was=""
    [ -n "$ff_before" ] && was="; before: $(awk -v a="$ff_before" -v b="$picom_ff_before" 'BEGIN { if (b > 0) printf "%.1f", a / b }') ($ff_before / $picom_ff_before %)"
    target_row "tarvo --effect fireflies on $desk / on openbox + picom" "$ratio ($ff / $picom_ff %)$was" "at most 2 (KWin)" \
      "$([ "$desk" = kwin ] && at_most "$ratio" 2 || echo -)"
  done <"$scratch/fireflies.txt"
fi
