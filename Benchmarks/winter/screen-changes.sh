#!/usr/bin/env bash
# How long Tarvo takes to put its windows right after each screen change
# (size, monitors added, moved and removed, the last monitor gone for a
# moment, sleep and wake), with the limit of one second. The test suite runs
# the same script with a looser limit.
#
#   Benchmarks/winter/screen-changes.sh   (TARVO_BUILD_DIR selects the build)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TARVO_BUILD_DIR:-$here/build}"
exec bash "$here/Tests/Winter/screen-changes.sh" "$build/Sources/Tarvo/tarvo" 1000 "$build/Tests/Winter/tarvo_surface_probe"
