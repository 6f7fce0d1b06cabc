#!/usr/bin/env bash
# Installs the build into a fresh prefix, builds the C example against it through the
# CMake package, through pkg-config in CMake (native) and through pkg-config on a
# compiler line, and runs each; then runs the installed host, which must find the
# installed library.
#   installed_example.sh BUILD_DIR EXAMPLES_DIR LIBDIR C_COMPILER GENERATOR [TOOLCHAIN EMULATOR]
# With a toolchain file the example is cross-built and run through the emulator, beside a
# copy of the installed DLL, as a Windows host ships it.
set -euo pipefail
build=$1 examples=$2 libdir=$3 cc=$4 generator=$5 toolchain=${6:-} emulator=${7:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
exe=${toolchain:+.exe}

cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
export LD_LIBRARY_PATH=$prefix/$libdir
# A sanitized library loads its runtime after the C program's own libraries.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0

run_program() {  # program
  if [ -n "$toolchain" ]; then
    cp "$prefix/bin/Vexlar.dll" "$(dirname "$1")/"
    "$emulator" "$1"
  else
    "$1"
  fi
}

run_example() {  # name, configure arguments...
  local name=$1
  shift
  echo "== example through $name"
  cmake -S "$examples" -B "$work/$name" -G "$generator" -DCMAKE_C_COMPILER="$cc" \
    ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} "$@" >/dev/null
  cmake --build "$work/$name" >/dev/null
  run_program "$work/$name/round_trip$exe"
}
run_example find_package -DCMAKE_PREFIX_PATH="$prefix"
# A cross build's library search is rooted in the target's system folder, where
# pkg-config's -L path is not: there the compiler line below stands for pkg-config.
[ -n "$toolchain" ] || run_example pkg-config -DVEXLAR_WITH_PKG_CONFIG=ON

echo "== example on a compiler line"
mkdir -p "$work/line"
# shellcheck disable=SC2046  # pkg-config's answer is a list of words
"$cc" -std=c11 -Wall -Wextra -Wpedantic -Werror "$examples/round_trip.c" -o "$work/line/round_trip$exe" \
  $(pkg-config --cflags --libs vexlar)
run_program "$work/line/round_trip$exe"

echo "== installed host"
if [ -n "$toolchain" ]; then
  "$emulator" "$prefix/bin/vexlar.exe" modules | head -n 1 | grep -q '^7 modules in .*Vexlar.dll'
else
  env -u LD_LIBRARY_PATH "$prefix/bin/vexlar" modules | head -n 1 |
    grep -q "^7 modules in $prefix/bin/../$libdir/libvexlar.so.1\$"
fi
echo "installed host finds the installed library"
