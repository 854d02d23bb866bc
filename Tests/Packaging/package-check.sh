#!/usr/bin/env bash
# Makes the Debian package from the finished build (no second build), unpacks
# it into BUILD_DIR/Testing/package/root and checks it as a user's machine
# would see it: what it depends on, where its files go, that the desktop
# entry, the AppStream data and the manual page are valid, and that the
# unpacked program answers --version. package-run.sh then starts it.
#
#   package-check.sh BUILD_DIR
set -uo pipefail
ulimit -c 0
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$here/scripts/lib/package.sh"

folder="$build/Testing/package"
rm -rf "$folder"
mkdir -p "$folder"
status=0
fail() { echo "FAIL: $*"; status=1; }

deb="$(package_make "$build" "$folder")" || { echo "FAIL: no package"; exit 1; }
echo "package: $(basename "$deb") ($(du -h "$deb" | cut -f1))"
root="$folder/root"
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
manual="$(LC_ALL=C groff -man -Tascii -P -cbou -ww "$root/usr/share/man/man1/tarvo.1" 2>"$folder/groff.err")"
[ -s "$folder/groff.err" ] && fail "groff warns about the manual page: $(cat "$folder/groff.err")"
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

exit $status
