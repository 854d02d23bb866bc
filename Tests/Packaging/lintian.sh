#!/usr/bin/env bash
# Checks the two packages package-check.sh made as Debian's archive would:
# lintian, with the pedantic checks too, must find no error and no warning
# (what it finds at the other levels is printed).
#
#   lintian.sh BUILD_DIR
#
# Exits 77 (skipped) without lintian or dpkg-deb.
set -uo pipefail
build="$(cd "$1" && pwd)"
folder="$build/Testing/package"
for tool in lintian dpkg-deb; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done
debs=("$folder"/tarvo_*.deb "$folder"/tarvo-data_*_all.deb)
for deb in "${debs[@]}"; do
  [ -f "$deb" ] || { echo "FAIL: no package $deb (package-check.sh makes them)"; exit 1; }
done
echo "lintian $(lintian --version | sed 's/^Lintian v//') on: ${debs[*]##*/}"
lintian --pedantic --display-info --fail-on error,warning --tag-display-limit 0 "${debs[@]}" 2>"$folder/lintian.err"
status=$?
# Its own remarks, but for the one about running as root (as CI does).
sed 's/running with root privileges is not recommended!//' "$folder/lintian.err" | grep . >&2
[ "$status" -eq 0 ] || echo "FAIL: lintian found errors or warnings (exit $status)"
exit "$status"
