# Makes Tarvo's Debian package from a finished build, without building again.
# Sourced by scripts/package and the packaging test.
#
# package_make BUILD_DIR OUT_DIR: runs CPack on BUILD_DIR's install rules,
# writes the package into OUT_DIR and prints its path.
package_make() {
  local build="$1" out="$2" deb
  mkdir -p "$out"
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || {
    cat "$out/cpack.log" >&2
    return 1
  }
  deb="$(ls "$out"/tarvo_*.deb 2>/dev/null | head -1)"
  if [ -z "$deb" ]; then
    echo "CPack made no package:" >&2
    cat "$out/cpack.log" >&2
    return 1
  fi
  rm -rf "$out/_CPack_Packages"
  echo "$deb"
}
