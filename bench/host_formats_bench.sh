#!/usr/bin/env bash
# Reading and writing pictures through the host's codecs against ImageMagick's convert
# on the same 4096 x 4096 files: the host's load and save steps (`vexlar run -v`) against
# `convert IN OUT`, both pinned to one core, interleaved, the minimum of several runs.
#   bench/host_formats_bench.sh [BUILD_DIR] [RUNS] [CORE]   (default build/native 5 2)
set -euo pipefail

build=${1:-build/native}
runs=${2:-5}
core=${3:-2}
vexlar=$build/bin/vexlar
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A smooth colour picture with fine detail, as photographs have.
convert -seed 1 -size 4096x4096 plasma:fractal -blur 0x1 -depth 8 "$work/in.ppm"
convert "$work/in.ppm" "$work/in.png"
convert "$work/in.ppm" -depth 16 "$work/in16.png"
convert "$work/in.ppm" -compress none "$work/in.tif"
convert "$work/in.ppm" -quality 90 "$work/in.jpg"
convert "$work/in.ppm" -compress none "$work/in-ascii.ppm"

seconds() { /usr/bin/time -f %e "$@" 2>&1 >/dev/null | tail -1; }
host_seconds() {  # load + save, as the host reports them
  taskset -c "$core" "$vexlar" run "$1" -o "$2" -t fht -v |
    sed -E 's/.*load ([0-9.]+) ms.* save ([0-9.]+) ms.*/\1 \2/' | awk '{printf "%.3f\n", ($1 + $2) / 1000}'
}
minimum() { sort -g | head -1; }

printf '%-13s %10s %10s %8s\n' format host_s convert_s ratio
for file in in.png in16.png in.tif in.ppm in-ascii.ppm in.jpg; do
  ext=${file##*.}
  host=() peer=()
  for _ in $(seq "$runs"); do
    host+=("$(host_seconds "$work/$file" "$work/out.$ext")")
    peer+=("$(seconds taskset -c "$core" convert "$work/$file" "$work/peer.$ext")")
  done
  h=$(printf '%s\n' "${host[@]}" | minimum)
  p=$(printf '%s\n' "${peer[@]}" | minimum)
  printf '%-13s %10s %10s %8.2f\n' "$file" "$h" "$p" "$(echo "$h / $p" | bc -l)"
done
