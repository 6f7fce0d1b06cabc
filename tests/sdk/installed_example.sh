#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds the C example against it through the
# CMake package, through pkg-config in CMake and through pkg-config on a compiler line,
# and runs each; then runs the installed host, which must find the installed library.
#   installed_example.sh BUILD_DIR EXAMPLES_DIR LIBDIR C_COMPILER GENERATOR
set -euo pipefail
build=$1 examples=$2 libdir=$3 cc=$4 generator=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
export LD_LIBRARY_PATH=$prefix/$libdir
# A sanitized library loads its runtime after the C program's own libraries.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0

run_example() {  # name, configure arguments...
  local name=$1
  shift
  echo "== example through $name"
  cmake -S "$examples" -B "$work/$name" -G "$generator" -DCMAKE_C_COMPILER="$cc" "$@" >/dev/null
  cmake --build "$work/$name" >/dev/null
  "$work/$name/round_trip"
}
run_example find_package -DCMAKE_PREFIX_PATH="$prefix"
run_example pkg-config -DVEXLAR_WITH_PKG_CONFIG=ON

echo "== example on a compiler line"
# shellcheck disable=SC2046  # pkg-config's answer is a list of words
"$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror "$examples/round_trip.c" -o "$work/round_trip" \
  $(pkg-config --cflags --libs vexlar)
"$work/round_trip"

echo "== installed host"
env -u LD_LIBRARY_PATH "$prefix/bin/vexlar" modules | head -n 1 | grep -q "^7 modules in $prefix/bin/../$libdir/libvexlar.so.1\$"
echo "installed host finds the installed library"
