#!/usr/bin/env bash
# The table of our times over FFTW's: the module calls, the kernel procedures and the
# end-to-end `vexlar run` of the benchmarks, pinned to one core, ours and the peer
# interleaved in every run, the fastest of several runs of each side.
#   scripts/bench-table.sh                 everything (builds build/bench)
#   BENCH_FILTER='^Module/' scripts/bench-table.sh
# BENCH_CORE (default: the last core) and BENCH_RUNS (default 5) choose the core and the
# runs; FFTW's wisdom is kept in the build folder so that later tables skip measuring.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/bench
core="${BENCH_CORE:-$(($(nproc) - 1))}"
runs="${BENCH_RUNS:-5}"
filter="${BENCH_FILTER:-^(Module|Kernels)/}"

cmake --preset bench >/dev/null
cmake --build --preset bench -j 6 >/dev/null
json="$(mktemp)" pipeline="$(mktemp)"
trap 'rm -f "$json" "$pipeline"' EXIT
export VEXLAR_BENCH_RUNS="$runs" VEXLAR_FFTW_WISDOM="${VEXLAR_FFTW_WISDOM:-$PWD/$build/fftw.wisdom}"
taskset -c "$core" "$build/bin/vexlar_bench" --benchmark_filter="$filter" \
  --benchmark_format=json --benchmark_out="$json" >/dev/null
pipeline_filter="${BENCH_PIPELINE_FILTER:-^Pipeline/}"
taskset -c "$core" "$build/bin/vexlar_host_bench" --benchmark_filter="$pipeline_filter" \
  --benchmark_format=json --benchmark_out="$pipeline" >/dev/null

echo "core $core, fastest of $runs runs each, $(date -u '+%Y-%m-%d %H:%M UTC'), $(git rev-parse --short HEAD)"
python3 - "$json" "$pipeline" <<'PY'
import json, re, sys
rows = {}
ends = []
for b in json.load(open(sys.argv[2]))["benchmarks"]:
    if "ratio" in b:
        ends.append(b)
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    m = re.match(r"(\w+)/(\w+)/(\w+)/(forward|inverse)", b["name"])
    if not m or "ratio" not in b:
        continue
    group, data, kind, direction = m.groups()
    rows.setdefault((group, data, kind), {})[direction] = b
for group in ("Module", "Kernels"):
    keys = [k for k in rows if k[0] == group]
    if not keys:
        continue
    print(f"\n{group} calls, ms (ours / FFTW = ratio)")
    print("| job | forward | ratio | inverse | ratio |" + (" peak over output |" if group == "Module" else ""))
    print("|---|---|---|---|---|" + ("---|" if group == "Module" else ""))
    for key in keys:
        line = f"| {key[1]} {key[2]} |"
        for direction in ("forward", "inverse"):
            b = rows[key].get(direction)
            line += f" {b['ours_ms']:.1f} / {b['peer_ms']:.1f} | {b['ratio']:.2f} |" if b else " - | - |"
        if group == "Module":
            f = rows[key].get("forward")
            line += f" {f['overhead_pct']:.3f} % |" if f else " - |"
        print(line)
if ends:
    print("\nEnd to end, 2048 x 2048 low-pass, ms (ours / FFTW pipeline = ratio)")
    print("| pipeline | ours / FFTW | ratio | bytes differing by more than 1 |")
    print("|---|---|---|---|")
    for b in ends:
        name = b["name"].split("/")[2]
        print(f"| {name} | {b['ours_ms']:.1f} / {b['peer_ms']:.1f} | {b['ratio']:.2f} | {b['differing_pct']:.3f} % |")
PY
