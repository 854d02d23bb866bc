#!/usr/bin/env bash
# Starts the program that package-check.sh unpacked on the test display, as a
# user would after installing the package: with a fresh home and the build
# folder's resources hidden from it when the machine allows a private mount
# namespace. Its scene window must show the scene picture from its own
# share/tarvo, and a login item that still started the build folder's copy
# must now start the installed one.
#
#   package-run.sh BUILD_DIR
#
# Exits 77 (skipped) when there is no test display.
set -uo pipefail
ulimit -c 0
build="$(cd "$1" && pwd)"
root="$build/Testing/package/root"
[ -x "$root/usr/bin/tarvo" ] || { echo "FAIL: no unpacked package in $root"; exit 1; }
if [ -z "${DISPLAY:-}" ]; then
  echo "SKIPPED: no test display to start the unpacked program on"
  exit 77
fi

scratch="$(mktemp -d /tmp/tarvo-package-XXXXXX)"
tarvo_pid=""
cleanup() {
  [ -n "$tarvo_pid" ] && kill "$tarvo_pid" 2>/dev/null && wait "$tarvo_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$scratch/empty" "$XDG_CONFIG_HOME/Tarvo" "$XDG_CONFIG_HOME/autostart"
chmod 700 "$XDG_RUNTIME_DIR"
# Launch at login is on, and its entry still starts the copy in the build
# folder: the installed copy takes the entry over.
printf '{"tarvo.settings.v1": "{\\"hasOnboarded\\":true,\\"launchAtLogin\\":true}"}\n' \
  >"$XDG_CONFIG_HOME/Tarvo/settings.json"
autostart="$XDG_CONFIG_HOME/autostart/tarvo.desktop"
printf '[Desktop Entry]\nType=Application\nName=Tarvo\nExec="%s"\n' "$build/Sources/Tarvo/tarvo" >"$autostart"
launch=()
if unshare -m --propagation private mount --bind "$scratch/empty" "$build/resources" 2>/dev/null; then
  # The program's own process sees an empty folder where the build keeps its
  # resources.
  launch=(unshare -m --propagation private bash -c
    'mount --bind "$1" "$2" && shift 2 && exec "$@"' bash "$scratch/empty" "$build/resources")
  echo "the build folder's resources are hidden from the unpacked program"
fi
"${launch[@]}" "$root/usr/bin/tarvo" --skip-onboarding --effect clear >"$scratch/tarvo.log" 2>&1 &
tarvo_pid=$!

# Its scene window, then a picture in it: the fallback is a vertical
# gradient, the same colour along every row, so a picture shows as rows that
# vary. Generous limits for a busy machine.
scene=""
for _ in $(seq 1 600); do
  kill -0 "$tarvo_pid" 2>/dev/null || break
  scene="$(xdotool search --onlyvisible --pid "$tarvo_pid" --name '^Tarvo Scene$' 2>/dev/null | head -1)"
  [ -n "$scene" ] && break
  sleep 0.1
done
shot="$build/Testing/package-run.png"
mkdir -p "$build/Testing"
spread=0
if [ -z "$scene" ]; then
  fail "no scene window appeared"
else
  for _ in $(seq 1 120); do
    import -window root "$shot" 2>/dev/null || { sleep 0.5; continue; }
    spread="$(convert "$shot" -colorspace gray \
      \( -clone 0 -gravity north -crop 100%x1+0+200 +repage \) \
      \( -clone 0 -gravity center -crop 100%x1+0+0 +repage \) \
      \( -clone 0 -gravity south -crop 100%x1+0+200 +repage \) \
      -delete 0 -format '%[fx:standard_deviation]\n' info: | sort -g | tail -1)"
    awk -v s="$spread" 'BEGIN { exit !(s > 0.03) }' && break
    sleep 0.5
  done
  echo "scene window $scene; largest spread along a row: $spread (screenshot: $shot)"
  awk -v s="$spread" 'BEGIN { exit !(s > 0.03) }' || fail "the scene window shows no picture"
fi
for _ in $(seq 1 300); do
  grep -qF "Exec=\"$root/usr/bin/tarvo\"" "$autostart" && break
  sleep 0.1
done
grep -qF "Exec=\"$root/usr/bin/tarvo\"" "$autostart" \
  || fail "the login item does not start the installed program: $(grep Exec= "$autostart")"
kill -0 "$tarvo_pid" 2>/dev/null || { fail "the unpacked program ended"; tarvo_pid=""; }
[ $status -ne 0 ] && { echo "--- its output:"; tail -30 "$scratch/tarvo.log"; }
exit $status
