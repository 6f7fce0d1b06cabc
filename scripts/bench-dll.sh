#!/usr/bin/env bash
# The module calls of the 32-bit Windows DLL under wine beside the native library: the
# same program (vexlar_module_timing) built in both builds, pinned to one core, run
# natively and under wine in turn for several rounds; each row is the fastest call of
# all rounds, and the ratio is the DLL's time over the native one. Natively the large
# outputs fault in 2 MB pages; a Windows process under wine gets only 4 KB pages, so the
# native program also runs with huge pages switched off (VEXLAR_BENCH_SMALL_PAGES), and
# the last column compares the DLL with that run: the same code on the same pages.
#   scripts/bench-dll.sh            every row
#   scripts/bench-dll.sh picture    rows whose name holds "picture"
# BENCH_CORE (default: the last core), BENCH_ROUNDS (default 3) and BENCH_RUNS (calls
# per row and round, default 3) tune it; VEXLAR_WINEPREFIX chooses the wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."

core="${BENCH_CORE:-$(($(nproc) - 1))}"
rounds="${BENCH_ROUNDS:-3}"
runs="${BENCH_RUNS:-3}"
filter="${1:-}"

for preset in bench windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j 6 --target vexlar_module_timing >/dev/null
done
native="$(mktemp)" small="$(mktemp)" dll="$(mktemp)"
trap 'rm -f "$native" "$small" "$dll"' EXIT
for _ in $(seq "$rounds"); do
  taskset -c "$core" build/bench/bin/vexlar_module_timing "$runs" "$filter" >>"$native"
  VEXLAR_BENCH_SMALL_PAGES=1 taskset -c "$core" build/bench/bin/vexlar_module_timing "$runs" "$filter" >>"$small"
  taskset -c "$core" scripts/wine-run.sh build/windows/bin/vexlar_module_timing.exe "$runs" "$filter" | tr -d '\r' >>"$dll"
done

echo "core $core, fastest of $rounds x $runs calls, $(date -u '+%Y-%m-%d %H:%M UTC'), $(git rev-parse --short HEAD)"
echo "| module call | native ms | native, 4 KB pages ms | DLL under wine ms | DLL / native | DLL / native on 4 KB pages |"
echo "|---|---|---|---|---|---|"
awk 'function keep(table, row, ms) { if (!(row in table) || ms < table[row]) table[row] = ms }
     FILENAME == ARGV[1] { keep(n, $1, $2); next }
     FILENAME == ARGV[2] { keep(s, $1, $2); next }
     { keep(d, $1, $2); if (!($1 in seen)) { seen[$1] = 1; order[++count] = $1 } }
     function ratio(a, b) { return b > 0 ? a / b : 0 }
     END { for (i = 1; i <= count; ++i) { r = order[i];
             printf "| %s | %.1f | %.1f | %.1f | %.2f | %.2f |\n", r, n[r], s[r], d[r], ratio(d[r], n[r]), ratio(d[r], s[r]) } }' \
  "$native" "$small" "$dll"
