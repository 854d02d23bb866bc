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
# Runs on each desktop: `tarvo --skip-onboarding --snow`, `xsnow -defaults`,
# and `tarvo --skip-onboarding --effect E` for each of the nine effects; then
#  - start-up: milliseconds from the process's start until Tarvo asks for
#    the welcome window (`--force-onboarding --snow`) and `--show-menu`'s
#    popup (a tray running), and until the X server maps them, as
#    Benchmarks/startup.sh times them (Benchmarks/mapwatch);
#  - brushed snow: another `--snow` run, in which the pointer brushes both
#    windows' caps and the ground band once (xdotool). Every rectangle
#    Tarvo pushes into its snow-cap window and its ground window is heard
#    from outside through the X server's DAMAGE extension
#    (Benchmarks/damagewatch): pushes per second in the 12 s before the
#    brush, in the 34 s from its end while the snow grows back (it takes
#    32 s) and in the 12 s after that. On the ground window only the band's own
#    redraws count (a rectangle across the whole window); the sled and the
#    toys push smaller ones. The GUI-thread stall watch
#    (Benchmarks/stallwatch) is preloaded into this run: its longest busy
#    stretch after the warm-up is the steady-running stall figure.
# Each desktop ends with one line per target: its figure, the target, and
# met or NOT met.
#
# With TARVO_BEFORE_BUILD set to another build, every Tarvo run is measured
# twice, that build's first ("before: tarvo ..."), so a change is compared
# with what came before it in one run, on the same desktop.
# TARVO_SKIP="brushed startup" leaves out the brushed run and the start-ups.
#
#   Benchmarks/system-cost.sh [seconds] [warm-up seconds] [desktops]
#   (TARVO_BUILD_DIR selects the build; desktops: "picom xfwm4 kwin mutter"
#    by default; TARVO_EFFECTS narrows the effect list, e.g.
#    TARVO_EFFECTS="snow clear")
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
warmup="${2:-8}"
desktops="${3:-picom xfwm4 kwin mutter}"
before_bin=""
[ -n "${TARVO_BEFORE_BUILD:-}" ] && before_bin="$TARVO_BEFORE_BUILD/Sources/Tarvo/tarvo"
skip=" ${TARVO_SKIP:-} "
effects="${TARVO_EFFECTS:-snow rain storm mist leaves petals fireflies clouds clear}"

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

# Runs a command, waits out the warm-up, and prints one row of the table.
measure() {
  local label="$1"; shift
  local pid p0 p1 x0 x1 c0 c1 rss prog xs comp
  "$@" >"$scratch/out.txt" 2>"$scratch/err.txt" &
  pid=$!
  sleep "$warmup"
  if ! kill -0 "$pid" 2>/dev/null; then
    local status=0
    wait "$pid" || status=$?
    echo "$label exited early, exit status $status$([ "$status" -gt 128 ] && echo " (signal $((status - 128)))"):" >&2
    cat "$scratch/err.txt" >&2
    return 1
  fi
  p0="$(cpu_ticks "$pid")"; x0="$(cpu_ticks "$xserver_pid")"; c0="$(cpu_ticks "$compositor_pid")"
  sleep "$seconds"
  p1="$(cpu_ticks "$pid")"; x1="$(cpu_ticks "$xserver_pid")"; c1="$(cpu_ticks "$compositor_pid")"
  rss="$(rss_kb "$pid")"
  stop_program "$pid"
  prog="$(percent "$p0" "$p1")"; xs="$(percent "$x0" "$x1")"; comp="$(percent "$c0" "$c1")"
  awk -v l="$label" -v p="$prog" -v x="$xs" -v c="$comp" -v r="$rss" \
    'BEGIN { printf "| %s | %.1f | %.1f | %.1f | %.1f | %d MB |\n", l, p, x, c, p + x + c, r / 1024 }' \
    | tee -a "$scratch/table.txt"
  # Let the desktop settle before the next program.
  sleep 1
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
  start_desktop "$desktop"
  echo
  case "$desktop" in
    picom) named="openbox + picom" ;; xfwm4) named="xfwm4 compositing" ;;
    kwin) named="KWin (kwin_x11), software GL" ;; mutter) named="mutter on X11, software GL" ;;
  esac
  echo "Desktop: Xvfb 1920x1080, $named; ${seconds} s after ${warmup} s, percent of one core; load average $(cut -d' ' -f1-3 /proc/loadavg)"
  echo
  echo "| run | program | X server | compositor | total | resident |"
  echo "|---|---|---|---|---|---|"
  [ -n "$before_bin" ] && measure "before: tarvo --snow" "$before_bin" --skip-onboarding --snow
  measure "tarvo --snow" "$tarvo_bin" --skip-onboarding --snow
  measure "xsnow -defaults" "$xsnow_bin" -defaults
  for effect in $effects; do
    [ -n "$before_bin" ] && measure "before: tarvo --effect $effect" "$before_bin" --skip-onboarding --effect "$effect"
    measure "tarvo --effect $effect" "$tarvo_bin" --skip-onboarding --effect "$effect"
  done
  caps_missing="not measured"; stalls_from=0; stalls_to=0; : >"$scratch/stalls.txt"
  [[ "$skip" == *" brushed "* ]] || measure_brushed
  welcome=none; welcome_own=-; menu=none; menu_own=-
  if [[ "$skip" != *" startup "* ]]; then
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
  ratio="$(ratio_of "tarvo --snow" "$xsnow_total")"
  target_row "total tarvo --snow / xsnow" "${ratio:-xsnow used no CPU} ($snow_total / $xsnow_total %)$(before_of ratio_of "tarvo --snow" "$xsnow_total")" \
    "at most 0.5" "$(at_most "$ratio" 0.5)"
  if [ -n "$(total_of "tarvo --effect snow")" ]; then
    ratio="$(ratio_of "tarvo --effect snow" "$xsnow_total")"
    target_row "total tarvo --effect snow / xsnow (the same configuration)" \
      "${ratio:-xsnow used no CPU}$(before_of ratio_of "tarvo --effect snow" "$xsnow_total")" "at most 0.5" "$(at_most "$ratio" 0.5)"
  fi
  for effect in rain storm; do
    [ -n "$(total_of "tarvo --effect $effect")" ] || continue
    ratio="$(ratio_of "tarvo --effect $effect" "$xsnow_total")"
    target_row "total tarvo --effect $effect / xsnow" "${ratio:-xsnow used no CPU}$(before_of ratio_of "tarvo --effect $effect" "$xsnow_total")" \
      "at most 0.8 (openbox + picom)" "$([ "$desktop" = picom ] && at_most "$ratio" 0.8 || echo -)"
  done
  listed=""
  for effect in $effects; do
    listed="$listed${listed:+, }$effect $(total_of "tarvo --effect $effect")"
  done
  target_row "total of each effect, % of one core" "$listed" "listed" -
  listed=""
  for run in "tarvo --snow" "xsnow -defaults" $(for effect in $effects; do echo "tarvo --effect $effect"; done | tr ' ' '~'); do
    run="${run//\~/ }"
    listed="$listed${listed:+, }${run#tarvo --effect } $(compositor_of "$run")"
  done
  target_row "the compositor's share of each total, % of one core" "$listed" "listed" -
  if [ -n "$(total_of "tarvo --effect fireflies")" ]; then
    echo "$desktop $(total_of "tarvo --effect fireflies") $(total_of "before: tarvo --effect fireflies")" >>"$scratch/fireflies.txt"
  fi
  if [ -n "$(total_of "tarvo --effect clear")" ]; then
    target_row "total tarvo --effect clear" "$(total_of "tarvo --effect clear") %$(before_of total_of "tarvo --effect clear")" \
      "at most 1 %" "$(at_most "$(total_of "tarvo --effect clear")" 1)"
  fi
  read -r largest largest_run < <(awk -F'|' '$2 ~ /^ tarvo/ { mb = $7 + 0; if (mb > m) { m = mb; r = $2 } }
    END { gsub(/^ +| +$/, "", r); print m, r }' "$scratch/table.txt")
  target_row "largest resident memory of the Tarvo runs" "$largest MB ($largest_run)" "at most 100 MB" \
    "$(at_most "$largest" 100)"
  if [[ "$skip" != *" startup "* ]]; then
    startup_row "welcome window" "$welcome" "$welcome_wm" "$welcome_own" 700
    startup_row "--show-menu popup" "$menu" "$menu_wm" "$menu_own" 1400
  fi
  if [[ "$skip" != *" brushed "* ]]; then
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
