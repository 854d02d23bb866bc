#!/usr/bin/env bash
# Makes the Debian package from the finished build (no second build), unpacks
# it into a temporary root and checks it as a user's machine would see it:
# what it depends on, where its files go, that the desktop entry, the
# AppStream data and the manual page are valid, that the unpacked program
# answers --version, and that it starts on the test display with a fresh home
# and shows its scene picture there, found in its own share/tarvo (the build
# folder's resources are hidden from it when the machine allows a private
# mount namespace).
#
#   package-test.sh BUILD_DIR
#
# Exits 77 (skipped) when there is no test display, after the other checks
# passed.
set -uo pipefail
ulimit -c 0
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$here/scripts/lib/package.sh"

scratch="$(mktemp -d /tmp/tarvo-package-XXXXXX)"
tarvo_pid=""
cleanup() {
  [ -n "$tarvo_pid" ] && kill "$tarvo_pid" 2>/dev/null && wait "$tarvo_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

deb="$(package_make "$build" "$scratch/out")" || { echo "FAIL: no package"; exit 1; }
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"
root="$scratch/root"
dpkg-deb -x "$deb" "$root" || { echo "FAIL: the package does not unpack"; exit 1; }

# What it depends on: the libraries the program links (worked out by
# dpkg-shlibdeps), the plugins it loads, and nothing needed only to build or
# test.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6multimedia6 \
  libqt6positioning6-plugins libqt6svg6 libgeonames0 libxcb1; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
done
for unwanted in -dev gtest gmock benchmark xvfb openbox picom xdotool imagemagick cmake ninja; do
  grep -q -- "$unwanted" <<<"$depends" && fail "Depends names $unwanted, which only building or testing needs"
done

# Where its files go.
for file in usr/bin/tarvo usr/share/applications/tarvo.desktop \
  usr/share/metainfo/org.example.Tarvo.metainfo.xml usr/share/man/man1/tarvo.1 \
  usr/share/icons/hicolor/48x48/apps/tarvo.png usr/share/icons/hicolor/256x256/apps/tarvo.png \
  usr/share/tarvo/AppIcon.png usr/share/tarvo/Santa/flight.png usr/share/tarvo/Yeti/walk.png \
  usr/share/tarvo/Particles/snow-soft.png usr/share/tarvo/Audio/amb_wind.wav; do
  [ -s "$root/$file" ] || fail "the package lacks /$file"
done
scenes="$(ls "$root"/usr/share/tarvo/Scenes/*.jpg 2>/dev/null | wc -l)"
thumbs="$(ls "$root"/usr/share/tarvo/Scenes/thumbs/*.jpg 2>/dev/null | wc -l)"
[ "$scenes" -eq 35 ] && [ "$thumbs" -eq 35 ] || fail "$scenes scene pictures and $thumbs thumbnails, not 35 of each"
[ "$(ls "$root/usr/bin")" = tarvo ] || fail "usr/bin holds more than the program: $(ls "$root/usr/bin" | tr '\n' ' ')"
[ -e "$root/usr/share/tarvo/icons" ] && fail "the icons are also in share/tarvo"

# The desktop entry, the AppStream data and the manual page.
desktop-file-validate "$root/usr/share/applications/tarvo.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.Tarvo.metainfo.xml" \
  || fail "appstreamcli validate"
manual="$(LC_ALL=C groff -man -Tascii -P -cbou -ww "$root/usr/share/man/man1/tarvo.1" 2>"$scratch/groff.err")"
[ -s "$scratch/groff.err" ] && fail "groff warns about the manual page: $(cat "$scratch/groff.err")"
grep -q -- "--version" <<<"$manual" || fail "the manual page does not list --version"
# Once the program describes its switches itself, each must be in the manual.
# Without a display a program that does not know --help fails at once.
if help="$(exec 2>/dev/null; env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$root/usr/bin/tarvo" --help)" \
  && grep -q -- "--" <<<"$help"; then
  for switch in $(grep -oE -- "--[a-z][a-z-]*" <<<"$help" | sort -u); do
    grep -q -- "$switch" <<<"$manual" || fail "the manual page lacks $switch, which --help lists"
  done
fi

# The unpacked program itself.
version="$("$root/usr/bin/tarvo" --version)"
echo "$version"
grep -qE '^Tarvo [0-9]+\.[0-9]+\.[0-9]+ \([0-9]+\)$' <<<"$version" || fail "tarvo --version printed '$version'"

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIPPED: no test display to start the unpacked program on"
  [ $status -eq 0 ] && exit 77
  exit $status
fi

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
if unshare -m --propagation private true 2>/dev/null; then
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
