#!/usr/bin/env bash
# Builds both builds and runs every test:
#   1. the native suite with address and undefined-behaviour sanitizers, and in a plain
#      release build the host tests under a memory limit, which the sanitizers rule out,
#   2. the Windows suite (the real 32-bit DLL) under wine, inside Xvfb for the dialogs,
#   3. the library's suite cross-built for aarch64 (the portable kernel paths), under
#      qemu-user, without the host,
#   4. a short run of every fuzz target on its seed corpus,
#   5. a smoke run of the benchmarks.
# Installs missing Debian packages first. Ends with one line
# "tests: N passed, M failed, K skipped".
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

scripts/install-deps.sh || { echo "tests: 0 passed, 1 failed, 0 skipped"; exit 1; }

passed=0
failed=0
skipped=0
failures=()

# Runs one ctest suite and adds its counts; "$1" names it, the rest is the command.
count_ctest() {
  local name=$1 log
  shift
  log=$(mktemp)
  "$@" 2>&1 | tee "$log"
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$summary" ]; then
    rm -f "$log"
    failed=$((failed + 1)); failures+=("$name (did not run)")
    return
  fi
  local bad total skips
  bad=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  # CTest counts a skipped test as passed; its list of tests that did not run names them.
  skips=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log")
  passed=$((passed + total - bad - skips)); failed=$((failed + bad)); skipped=$((skipped + skips))
  rm -f "$log"
  [ "$bad" -eq 0 ] || failures+=("$name")
}

# Runs one step that is a single check.
step() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); failures+=("$name"); fi
}

configure_build() {  # build dir, cmake arguments...
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

step "formatting of changed lines" scripts/check-format.sh

echo "== native build with sanitizers"
if configure_build build/native-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXLAR_SANITIZE=ON; then
  count_ctest native env ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/native-asan -j "$jobs" --output-on-failure
else
  failed=$((failed + 1)); failures+=("native build")
fi

echo "== native release build: the tests under a memory limit"
if configure_build build/native-plain -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=ON; then
  count_ctest native-plain ctest --test-dir build/native-plain -R '^HostMemoryLimit[.]' --output-on-failure
else
  failed=$((failed + 1)); failures+=("native release build")
fi

echo "== Windows build"
if configure_build build/windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"; then
  step "Windows exports" scripts/check-dll-exports.sh build/windows/bin/Vexlar.dll
  count_ctest windows xvfb-run -a -s "-screen 0 1280x1024x24" \
    ctest --test-dir build/windows -j "$jobs" --output-on-failure
  WINEPREFIX="${VEXLAR_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/vexlar-wine}" wineserver -k 2>/dev/null || true
else
  failed=$((failed + 1)); failures+=("Windows build")
fi

echo "== aarch64 build: the library's tests under qemu"
if configure_build build/aarch64 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXLAR_HOST=OFF \
     -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux.cmake"; then
  count_ctest aarch64 env QEMU_LD_PREFIX=/usr/aarch64-linux-gnu \
    ctest --test-dir build/aarch64 -j "$jobs" --output-on-failure
else
  failed=$((failed + 1)); failures+=("aarch64 build")
fi

echo "== fuzz targets"
if CC=clang-14 CXX=clang++-14 configure_build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -DVEXLAR_FUZZ=ON -DVEXLAR_TESTS=OFF; then
  for target in build/fuzz/bin/*_fuzz; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    # New inputs go to a scratch corpus; the committed seeds are only read.
    scratch=$(mktemp -d)
    step "fuzz $name" "$target" -max_total_time="${VEXLAR_FUZZ_SECONDS:-20}" -print_final_stats=0 \
      "$scratch" "fuzz/corpus/$name"
    rm -rf "$scratch"
  done
else
  failed=$((failed + 1)); failures+=("fuzz build")
fi

echo "== benchmark smoke run"
if configure_build build/bench -DCMAKE_BUILD_TYPE=Release -DVEXLAR_BENCH=ON -DVEXLAR_TESTS=OFF; then
  # FFTW's wisdom kept beside the benchmarks spares later smoke runs the measuring.
  export VEXLAR_FFTW_WISDOM="$root/build/bench/fftw.wisdom"
  step "benchmark smoke run" build/bench/bin/vexlar_bench --benchmark_min_time=0 \
    --benchmark_filter="${VEXLAR_BENCH_FILTER:-.}" --benchmark_repetitions=1
  step "host benchmark smoke run" build/bench/bin/vexlar_host_bench --benchmark_min_time=0 \
    --benchmark_filter="${VEXLAR_BENCH_FILTER:-.}" --benchmark_repetitions=1
else
  failed=$((failed + 1)); failures+=("benchmark build")
fi

[ ${#failures[@]} -eq 0 ] || printf 'failed: %s\n' "${failures[@]}"
echo "tests: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
