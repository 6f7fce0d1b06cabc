#!/usr/bin/env bash
# Packs the build as Debian packages and checks them as a Debian user meets them: three
# packages (library, development files, command-line host) with their fields, the library
# in the multiarch folder, a copyright file in each, and the host of the unpacked tree
# finding the library of the same tree.
#   debian_packages.sh BUILD_DIR LIBDIR
set -euo pipefail
build=$1 libdir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB >/dev/null)

fail() { echo "$*" >&2; exit 1; }
package_file() { ls "$work"/"$1"_*.deb 2>/dev/null | head -n 1; }

for package in libvexlar1 libvexlar-dev vexlar; do
  deb=$(package_file "$package")
  [ -n "$deb" ] || fail "no package $package among: $(ls "$work")"
  fields=$(dpkg-deb --field "$deb" Package Maintainer Section Depends)
  grep -Eq '^Maintainer: .+ <[^@ ]+@[^> ]+>$' <<<"$fields" || fail "$package: $fields"
  dpkg-deb --contents "$deb" | grep "\./usr/share/doc/$package/copyright\$" >/dev/null || fail "$package: no copyright file"
  dpkg-deb --extract "$deb" "$work/root"
done

contains() {  # package, path pattern
  dpkg-deb --contents "$(package_file "$1")" | grep -E "\./usr/$2\$" >/dev/null || fail "$1 does not hold usr/$2"
}
contains libvexlar1 "$libdir/libvexlar\.so\.1\.[0-9.]+"
contains libvexlar1 "$libdir/libvexlar\.so\.1 -> .*"
contains libvexlar-dev "$libdir/libvexlar\.so -> .*"
contains libvexlar-dev "include/vexlar/vexlar\.h"
contains libvexlar-dev "$libdir/pkgconfig/vexlar\.pc"
contains vexlar "bin/vexlar"
case $libdir in lib/*-linux-*) ;; *) fail "the library folder $libdir is not a multiarch folder" ;; esac

version=$(dpkg-deb --field "$(package_file libvexlar1)" Version)
for package in libvexlar-dev vexlar; do
  dpkg-deb --field "$(package_file "$package")" Depends | grep -q "libvexlar1 (= $version)" ||
    fail "$package does not depend on libvexlar1 (= $version)"
done

export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
"$work/root/usr/bin/vexlar" modules | sed -n 1p |
  grep -q "^7 modules in $work/root/usr/bin/../$libdir/libvexlar.so.1\$" || fail "the unpacked host missed its library"
echo "three packages, each with its copyright file; the host finds the library of its tree"
