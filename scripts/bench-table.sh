#!/usr/bin/env bash
# The table of our times over FFTW's: the module calls, the kernel procedures, the module
# calls at every size of the size table (pictures 256^2 ... 4096^2 of three byte layers,
# volumes 64^3 ... 256^3 of 16 bits) and the end-to-end `vexlar run` of the benchmarks,
# pinned to one core, ours and the peer interleaved in every run, the fastest of several
# runs of each side. FFTW's fresh outputs come from the library's heap, on its page
# policy (2 MB-aligned and advised for huge pages from 4 MB up), so both sides pay the
# same page faults; the size table gives each side's faults per call, and for the FFT
# kinds our time over the compute floor: the FFT's 5 N log2 N flops (half that for real
# data) at the GFLOP/s that one core reaches with fused multiply-adds on registers. The
# rows of kind dct8_over_memcpy set the block DCT beside a fresh memcpy of its output.
#   scripts/bench-table.sh                 everything (builds build/bench)
#   BENCH_FILTER='^Module/' scripts/bench-table.sh
# BENCH_CORE (default: the last core) and BENCH_RUNS (default 5) choose the core and the
# runs; FFTW's wisdom is kept in the build folder so that later tables skip measuring.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/bench
core="${BENCH_CORE:-$(($(nproc) - 1))}"
runs="${BENCH_RUNS:-5}"
filter="${BENCH_FILTER:-^(Module|Kernels|Size|Floor)/}"

cmake --preset bench >/dev/null
cmake --build --preset bench -j 6 >/dev/null
json="$(mktemp)" pipeline="$(mktemp)" log="$(mktemp)"
trap 'rm -f "$json" "$pipeline" "$log"' EXIT
export VEXLAR_BENCH_RUNS="$runs" VEXLAR_FFTW_WISDOM="${VEXLAR_FFTW_WISDOM:-$PWD/$build/fftw.wisdom}"
run() {  # program, filter, JSON output: its console output only when it fails
  taskset -c "$core" "$build/bin/$1" --benchmark_filter="$2" --benchmark_out_format=json \
    --benchmark_out="$3" >"$log" 2>&1 || { cat "$log"; exit 1; }
}
run vexlar_bench "$filter" "$json"
run vexlar_host_bench "${BENCH_PIPELINE_FILTER:-^Pipeline/}" "$pipeline"

echo "core $core, fastest of $runs runs each, $(date -u '+%Y-%m-%d %H:%M UTC'), $(git rev-parse --short HEAD)"
python3 - "$json" "$pipeline" <<'PY'
import json, math, re, sys
def benchmarks(path):  # none when the filter matched nothing
    text = open(path).read()
    return json.loads(text)["benchmarks"] if text.strip() else []
rows = {}
ends = [b for b in benchmarks(sys.argv[2]) if "ratio" in b]
for b in benchmarks(sys.argv[1]):
    m = re.match(r"(\w+)/(\w+)/(\w+)/(forward|inverse)", b["name"])
    if not m or "ratio" not in b:
        continue
    group, data, kind, direction = m.groups()
    rows.setdefault((group, data, kind), {})[direction] = b
floor = next((b["gflops"] for b in benchmarks(sys.argv[1]) if b["name"].startswith("Floor/")), None)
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
def flops(size, kind):  # the FFT's flop count over all layers, None for the other kinds
    x, y, z = (int(n) for n in size.split("x"))
    layers, n = (3, x * y) if z == 3 else (1, x * y * z)
    if kind not in ("fft", "fft_complex", "fht"):
        return None
    return layers * 5 * n * math.log2(n) / (1 if kind == "fft_complex" else 2)
sizes = [k for k in rows if k[0] == "Size"]
if sizes:
    print("\nModule calls by size, ms (ours / FFTW = ratio), page faults per call (ours / FFTW)" +
          (f", ours over the compute floor of {floor:.1f} GFLOP/s" if floor else ""))
    print("| size | kind | forward | ratio | faults | over floor | inverse | ratio | faults | over floor |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for key in sizes:
        line = f"| {key[1]} | {key[2]} |"
        for direction in ("forward", "inverse"):
            b = rows[key].get(direction)
            if not b:
                line += " - | - | - | - |"
                continue
            f = flops(key[1], key[2])
            over = f"{b['ours_ms'] / (f / (floor * 1e9) * 1e3):.1f}" if f and floor else "-"
            line += (f" {b['ours_ms']:.2f} / {b['peer_ms']:.2f} | {b['ratio']:.2f} |"
                     f" {b['ours_faults']:.0f} / {b['peer_faults']:.0f} | {over} |")
        print(line)
if ends:
    print("\nEnd to end, 2048 x 2048 low-pass, ms (ours / FFTW pipeline = ratio), page faults per run")
    print("| pipeline | ours / FFTW | ratio | faults | bytes differing by more than 1 |")
    print("|---|---|---|---|---|")
    for b in ends:
        name = b["name"].split("/")[2]
        print(f"| {name} | {b['ours_ms']:.1f} / {b['peer_ms']:.1f} | {b['ratio']:.2f} |"
              f" {b['ours_faults']:.0f} / {b['peer_faults']:.0f} | {b['differing_pct']:.3f} % |")
PY
