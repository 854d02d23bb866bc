# Tarvo's Debian packages, made from a finished build without building again.
# Sourced by scripts/package and the packaging tests.
#
# package_install_build_deps: installs what building the package needs (and
#   nothing the tests need), when something is missing.
# package_make BUILD_DIR OUT_DIR: installs BUILD_DIR's two components into
#   staging folders and makes tarvo_<version>_<arch>.deb and
#   tarvo-data_<version>_all.deb of them in OUT_DIR; prints their paths.

package_here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

package_install_build_deps() {
  "$package_here/scripts/install-deps" package >&2
}

# package_fill TEMPLATE NAME=VALUE...: TEMPLATE's text with each ${NAME}
# replaced by its value.
package_fill() {
  local text pair
  text="$(cat "$1")"
  shift
  for pair in "$@"; do
    text="${text//"\${${pair%%=*}}"/"${pair#*=}"}"
  done
  printf '%s\n' "$text"
}

package_make() {
  local build out info version number commit commit_time full arch date stage pkg root deb shlibs size
  build="$(cd "$1" && pwd)"
  out="$2"
  info="$build/build-info.txt"
  [ -f "$info" ] || { echo "No build-info.txt in $build: build it first" >&2; return 1; }
  version="$(sed -n 's/^version=//p' "$info")"
  number="$(sed -n 's/^build=//p' "$info")"
  commit="$(sed -n 's/^commit=//p' "$info")"
  commit="${commit:-unknown}"
  commit_time="$(sed -n 's/^commit_time=//p' "$info")"
  full="$version-$number"
  arch="$(dpkg --print-architecture)"
  # The changelog's date is the commit's, so the same commit gives the same
  # package.
  date="$(LC_ALL=C date -u -R ${commit_time:+-d "@$commit_time"})"
  mkdir -p "$out"
  out="$(cd "$out" && pwd)"
  stage="$out/stage"
  rm -rf "$stage" "$out"/tarvo_*.deb "$out"/tarvo-data_*.deb

  for pkg in tarvo tarvo-data; do
    root="$stage/$pkg"
    mkdir -p "$root/DEBIAN"
    local component=program
    [ "$pkg" = tarvo-data ] && component=data
    DESTDIR="$root" cmake --install "$build" --prefix /usr --component "$component" >"$stage/$pkg-install.log" 2>&1 || {
      cat "$stage/$pkg-install.log" >&2
      return 1
    }
    # Debian's documentation files: the copyright, and the changelog that
    # names this version.
    mkdir -p "$root/usr/share/doc/$pkg"
    install -m 644 "$build/copyright" "$root/usr/share/doc/$pkg/copyright"
    package_fill "$build/debian/changelog" VERSION="$full" BUILD="$number" COMMIT="${commit:0:12}" DATE="$date" \
      | gzip -9n >"$root/usr/share/doc/$pkg/changelog.Debian.gz"
    if [ -d "$root/usr/share/man" ]; then
      find "$root/usr/share/man" -type f ! -name '*.gz' -exec gzip -9n {} +
    fi
    # The program without debug information, symbol tables the loader does
    # not need, or the compiler's and linker's notes.
    if [ -d "$root/usr/bin" ]; then
      find "$root/usr/bin" -type f -exec strip --remove-section=.comment --remove-section=.note {} +
    fi
    # Owned by root (dpkg-deb), readable by all, executable where it is a
    # program or a folder.
    find "$root" -type d -exec chmod 755 {} +
    find "$root" -type f -exec chmod 644 {} +
    [ -d "$root/usr/bin" ] && chmod 755 "$root"/usr/bin/*
    (cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0r md5sum >DEBIAN/md5sums)
    chmod 644 "$root/DEBIAN/md5sums"
  done

  # The program's library dependencies, as dpkg-shlibdeps works them out.
  local scratch="$stage/shlibdeps"
  mkdir -p "$scratch/debian"
  printf 'Source: tarvo\n\nPackage: tarvo\nArchitecture: any\n' >"$scratch/debian/control"
  shlibs="$(cd "$scratch" && dpkg-shlibdeps -O "$stage/tarvo/usr/bin/tarvo" 2>"$stage/shlibdeps.log")" || {
    cat "$stage/shlibdeps.log" >&2
    return 1
  }
  shlibs="${shlibs#shlibs:Depends=}"
  rm -rf "$scratch"

  for pkg in tarvo tarvo-data; do
    root="$stage/$pkg"
    size="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"
    package_fill "$build/debian/$pkg.control" VERSION="$full" ARCH="$arch" SHLIBS="$shlibs" INSTALLED_SIZE="$size" \
      >"$root/DEBIAN/control"
    if [ "$pkg" = tarvo ]; then
      deb="$out/${pkg}_${full}_$arch.deb"
    else
      deb="$out/${pkg}_${full}_all.deb"
    fi
    env ${commit_time:+SOURCE_DATE_EPOCH="$commit_time"} dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null || return 1
    echo "$deb"
  done
  rm -rf "$stage"
}
