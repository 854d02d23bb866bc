#!/usr/bin/env bash
# Makes the Debian packages from the finished build (no second build),
# unpacks them into BUILD_DIR/Testing/package/root and checks them as a
# user's machine would see them: what they depend on, where their files go,
# the Debian documentation files, that the desktop entry, the AppStream data
# and the manual page are valid, and that the unpacked program answers
# --version with the package's version. For a package build (scripts/package)
# also that the program is hardened and names no folder of the builder's
# machine. lintian.sh then checks the packages as Debian would;
# package-run.sh starts the program.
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

debs="$(package_make "$build" "$folder")" || { echo "FAIL: no packages"; exit 1; }
deb="$(grep '/tarvo_[^/]*\.deb$' <<<"$debs")"
data="$(grep '/tarvo-data_[^/]*_all\.deb$' <<<"$debs")"
[ -f "$deb" ] && [ -f "$data" ] || { echo "FAIL: not the two packages: $debs"; exit 1; }
echo "packages: $(basename "$deb") ($(du -h "$deb" | cut -f1)), $(basename "$data") ($(du -h "$data" | cut -f1))"
root="$folder/root"
for d in "$deb" "$data"; do
  dpkg-deb -x "$d" "$root" || { echo "FAIL: $(basename "$d") does not unpack"; exit 1; }
done

# The version: the build's number, the same in both packages and in the
# program's own --version.
version="$(dpkg-deb -f "$deb" Version)"
build_number="$(sed -n 's/^build=//p' "$build/build-info.txt")"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+-${build_number}$ ]] || fail "the package's version $version does not end in the build number $build_number"
[ "$(dpkg-deb -f "$data" Version)" = "$version" ] || fail "tarvo-data's version is $(dpkg-deb -f "$data" Version), not $version"
[ "$(dpkg-deb -f "$data" Architecture)" = all ] || fail "tarvo-data is not Architecture: all"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$(dpkg --print-architecture)" ] || fail "tarvo is not for this architecture"

# What it depends on: the libraries the program links (worked out by
# dpkg-shlibdeps), the plugins it loads, and nothing needed only to build or
# test.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6multimedia6 \
  libqt6positioning6-plugins libqt6svg6 libgeonames0 libxcb1; do
  grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed"
done
grep -qF "tarvo-data (= $version)" <<<"$depends" || fail "Depends lacks tarvo-data (= $version)"
recommends="$(dpkg-deb -f "$deb" Recommends)"
for wanted in geoclue-2.0 ca-certificates; do
  grep -qE "(^|, )$wanted( |,|$)" <<<"$recommends" || fail "Recommends lacks $wanted: $recommends"
done
for unwanted in -dev gtest gmock benchmark xvfb openbox picom xdotool imagemagick cmake ninja; do
  grep -q -- "$unwanted" <<<"$depends" && fail "Depends names $unwanted, which only building or testing needs"
done

# Where their files go: the pictures and sounds in tarvo-data, the rest in
# tarvo; each with its copyright and changelog.
for file in usr/bin/tarvo usr/share/applications/tarvo.desktop \
  usr/share/metainfo/org.example.Tarvo.metainfo.xml usr/share/man/man1/tarvo.1.gz \
  usr/share/icons/hicolor/48x48/apps/tarvo.png usr/share/icons/hicolor/256x256/apps/tarvo.png \
  usr/share/tarvo/AppIcon.png usr/share/tarvo/Santa/flight.png usr/share/tarvo/Yeti/walk.png \
  usr/share/tarvo/Particles/snow-soft.png usr/share/tarvo/Audio/amb_wind.wav; do
  [ -s "$root/$file" ] || fail "the packages lack /$file"
done
dpkg-deb -c "$deb" | grep -q ' \./usr/share/tarvo/' && fail "tarvo holds files of /usr/share/tarvo"
dpkg-deb -c "$data" | grep -vE ' \./(|usr/|usr/share/|usr/share/doc/.*|usr/share/tarvo/.*)$' | grep . \
  && fail "tarvo-data holds more than /usr/share/tarvo"
for pkg in tarvo tarvo-data; do
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$root/usr/share/doc/$pkg/copyright" || fail "$pkg's copyright is not in the machine-readable format"
  grep -q '^License: GPL-3.0-or-later$' "$root/usr/share/doc/$pkg/copyright" || fail "$pkg's copyright lacks GPL-3.0-or-later"
  zcat "$root/usr/share/doc/$pkg/changelog.Debian.gz" | head -1 | grep -qF "tarvo ($version) " \
    || fail "$pkg's changelog.Debian.gz does not start with version $version"
done
scenes="$(ls "$root"/usr/share/tarvo/Scenes/*.jpg 2>/dev/null | wc -l)"
thumbs="$(ls "$root"/usr/share/tarvo/Scenes/thumbs/*.jpg 2>/dev/null | wc -l)"
[ "$scenes" -eq 35 ] && [ "$thumbs" -eq 35 ] || fail "$scenes scene pictures and $thumbs thumbnails, not 35 of each"
[ "$(ls "$root/usr/bin")" = tarvo ] || fail "usr/bin holds more than the program: $(ls "$root/usr/bin" | tr '\n' ' ')"
[ -e "$root/usr/share/tarvo/icons" ] && fail "the icons are also in share/tarvo"

# The desktop entry, the AppStream data and the manual page.
desktop-file-validate "$root/usr/share/applications/tarvo.desktop" || fail "desktop-file-validate"
grep -qx 'Exec=/usr/bin/tarvo' "$root/usr/share/applications/tarvo.desktop" \
  || fail "the menu entry does not start /usr/bin/tarvo: $(grep '^Exec=' "$root/usr/share/applications/tarvo.desktop")"
grep -q '^Keywords=.' "$root/usr/share/applications/tarvo.desktop" || fail "the menu entry has no Keywords"
# Installed without a package, below a prefix off the PATH, the entry starts
# the program by its full path, quoted when the path needs it.
prefix="$folder/my prefix/.local"
cmake --install "$build" --component program --prefix "$prefix" >"$folder/prefix-install.log" 2>&1 \
  || fail "cmake --install --prefix failed: $(tail -3 "$folder/prefix-install.log")"
grep -qxF "Exec=\"$prefix/bin/tarvo\"" "$prefix/share/applications/tarvo.desktop" \
  || fail "installed below '$prefix', the menu entry has $(grep '^Exec=' "$prefix/share/applications/tarvo.desktop")"
desktop-file-validate "$prefix/share/applications/tarvo.desktop" || fail "desktop-file-validate (prefix with a space)"
rm -rf "$folder/my prefix"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.Tarvo.metainfo.xml" \
  || fail "appstreamcli validate"
manual="$(zcat "$root/usr/share/man/man1/tarvo.1.gz" | LC_ALL=C groff -man -Tascii -P -cbou -ww 2>"$folder/groff.err")"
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

# The unpacked program itself: stripped, and its version the package's.
readelf -SW "$root/usr/bin/tarvo" | grep -qE ' \.(symtab|debug_info) ' && fail "the program is not stripped"
readelf -S "$root/usr/bin/tarvo" | grep -q ' \.comment ' && fail "the program keeps its .comment section"
program_version="$("$root/usr/bin/tarvo" --version)"
echo "$program_version"
[ "$program_version" = "Tarvo ${version%-*} (${version##*-})" ] \
  || fail "tarvo --version printed '$program_version' for package version $version"

# A package build: Debian's hardening, and no path of the build's machine
# (its build tree or checkout) for the program to fall back on.
if grep -q '^TARVO_PACKAGE_BUILD:BOOL=ON$' "$build/CMakeCache.txt"; then
  program="$root/usr/bin/tarvo"
  readelf -lW "$program" | grep -q GNU_RELRO || fail "the program has no RELRO"
  readelf -dW "$program" | grep -qE 'BIND_NOW|FLAGS.*NOW' || fail "the program is not bound at load (no full RELRO)"
  readelf -hW "$program" | grep -q 'DYN (' || fail "the program is not position-independent"
  symbols="$(readelf --dyn-syms -W "$program")"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
  grep -qE '__[a-z]+_chk@' <<<"$symbols" || fail "the program calls no fortified functions"
  checkout="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
  for folder_path in "$build" "$checkout"; do
    found="$( (strings -a "$program"; strings -a -el "$program") | grep -F "$folder_path" | head -3)"
    [ -n "$found" ] && fail "the program names $folder_path: $found"
  done
fi

exit $status
