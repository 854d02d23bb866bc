#!/usr/bin/env bash
# What a package build (scripts/package) compiles with, without building it:
# configures one for the two libraries below in a scratch folder and reads the
# commands the build would run. They must carry dpkg-buildflags' hardening
# (stack protector, fortified functions, full RELRO) and give the resource
# locator no folder of the build's machine to fall back on.
#
#   package-build-flags.sh SOURCE_DIR BUILD_DIR
#
# Exits 77 (skipped) without dpkg-buildflags.
set -uo pipefail
source_dir="$(cd "$1" && pwd)"
build="$(cd "$2" && pwd)"
if ! command -v dpkg-buildflags >/dev/null; then
  echo "SKIPPED: dpkg-buildflags is not installed (dpkg-dev)"
  exit 77
fi
scratch="$build/Testing/package-build"
rm -rf "$scratch"
mkdir -p "$(dirname "$scratch")"
status=0
fail() { echo "FAIL: $*"; status=1; }

cmake -S "$source_dir" -B "$scratch" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DTARVO_PACKAGE_BUILD=ON -DTARVO_BUILD_TESTS=OFF -DTARVO_BUILD_BENCHMARKS=OFF -DTARVO_BUILD_DEMOS=OFF \
  "-DTARVO_ONLY=Sources/core;Sources/Tarvo/Utilities" >"$scratch.log" 2>&1 \
  || { cat "$scratch.log"; echo "FAIL: a package build does not configure"; exit 1; }
compile="$(ninja -C "$scratch" -t commands | grep -E -- ' -c [^ ]*ResourceLocator\.cpp$' | tail -1)"
[ -n "$compile" ] || { echo "FAIL: no command compiles ResourceLocator.cpp"; exit 1; }
echo "$compile"
for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2 -O2 "-ffile-prefix-map=$source_dir=." -DTARVO_PACKAGE_BUILD \
  '-DTARVO_INSTALLED_ASSETS_DIR=\"/usr/share/tarvo\"'; do
  grep -qF -- " $flag" <<<"$compile" || fail "the package build compiles without $flag"
done
definitions="$(grep -oE -- '-D[^ ]+' <<<"$compile")"
for unwanted in TARVO_GENERATED_ASSETS_DIR TARVO_SOURCE_ASSETS_DIR "$scratch" "$source_dir"; do
  grep -F -- "$unwanted" <<<"$definitions" && fail "the package build gives the resource locator $unwanted"
done
grep -qF -- '-Wl,-z,now' "$scratch.log" || fail "the package build links without -z now (full RELRO)"
grep -qF -- '-Wl,-z,relro' "$scratch.log" || fail "the package build links without -z relro"
rm -rf "$scratch" "$scratch.log"
exit $status
