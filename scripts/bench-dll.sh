#!/usr/bin/env bash
# The module calls of the 32-bit Windows DLL under wine beside the native library: the
# same program (vexlar_module_timing) built in both builds, pinned to one core, run
# natively and under wine in turn for several rounds; each row is the fastest call of
# all rounds, and the ratio is the DLL's time over the native one.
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
native="$(mktemp)" dll="$(mktemp)"
trap 'rm -f "$native" "$dll"' EXIT
for _ in $(seq "$rounds"); do
  taskset -c "$core" build/bench/bin/vexlar_module_timing "$runs" "$filter" >>"$native"
  taskset -c "$core" scripts/wine-run.sh build/windows/bin/vexlar_module_timing.exe "$runs" "$filter" | tr -d '\r' >>"$dll"
done

echo "core $core, fastest of $rounds x $runs calls, $(date -u '+%Y-%m-%d %H:%M UTC'), $(git rev-parse --short HEAD)"
echo "| module call | native ms | DLL under wine ms | DLL / native |"
echo "|---|---|---|---|"
awk 'FNR == NR { if (!($1 in n) || $2 < n[$1]) n[$1] = $2; next }
     { if (!($1 in d) || $2 < d[$1]) d[$1] = $2; if (!($1 in seen)) { seen[$1] = 1; order[++count] = $1 } }
     END { for (i = 1; i <= count; ++i) { r = order[i];
             printf "| %s | %.1f | %.1f | %.2f |\n", r, n[r], d[r], (n[r] > 0 ? d[r] / n[r] : 0) } }' "$native" "$dll"
