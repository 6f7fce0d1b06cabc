#!/usr/bin/env bash
# The host's spectrum pictures and PNG save beside the same jobs in Python, on one
# 2048 x 2048 colour picture: ours from the step times of `vexlar run -v`, the peers timed
# in process (numpy_magnitude_picture.py, pillow_png.py), both pinned to one core, interleaved,
# the fastest of several runs of each.
#   bench/python_peers_bench.sh [BUILD_DIR] [RUNS] [CORE]   (default build/native 5 2)
# The spectrum job: the forward transform and the picture of its log magnitudes on the
# scale 0 ... largest, written as a BMP. The PNG job: the save step of a result against
# Pillow's Image.save at its default level, with both files' sizes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/native}
runs=${2:-5}
core=${3:-2}
vexlar=$build/bin/vexlar
python=${PYTHON:-/usr/bin/python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A smooth colour picture with fine detail, as photographs have.
convert -seed 1 -size 2048x2048 plasma:fractal -blur 0x1 -depth 8 BMP3:"$work/in.bmp"

step() {  # the sum of the named steps' milliseconds in a `vexlar run -v` line
  sed -E 's/, /\n/g; s/^[^:]*: //' | awk -v names="$1" '
    BEGIN { n = split(names, wanted, " ") }
    { for (i = 1; i <= n; i++) if ($1 == wanted[i]) total += $2 }
    END { printf "%.1f\n", total }'
}
minimum() { sort -g | head -1; }
pinned() { taskset -c "$core" "$@"; }

ours_spectrum=() peer_spectrum=() ours_png=() peer_png=()
for _ in $(seq "$runs"); do
  ours_spectrum+=("$(pinned "$vexlar" run "$work/in.bmp" -o "$work/out.bmp" --input-spectrum "$work/ours.bmp" -v |
    step "forward spectrum")")
  peer_spectrum+=("$(pinned "$python" "$here/numpy_magnitude_picture.py" "$work/in.bmp" "$work/numpy.bmp" 1)")
  ours_png+=("$(pinned "$vexlar" run "$work/in.bmp" -o "$work/ours.png" -t fht -v | step save)")
  peer_png+=("$(pinned "$python" "$here/pillow_png.py" "$work/in.bmp" "$work/pillow.png" 1)")
done
row() {  # job, our times, the peer's times, extra columns
  local ours peer
  ours=$(printf '%s\n' $2 | minimum)
  peer=$(printf '%s\n' $3 | minimum)
  printf '| %s | %s | %s | %.2f |%s\n' "$1" "$ours" "$peer" "$(echo "$ours / $peer" | bc -l)" "$4"
}
echo "core $core, fastest of $runs interleaved runs, 2048 x 2048 RGB, ms"
echo "| job | ours | peer | ratio | sizes (ours / peer = ratio) |"
echo "|---|---|---|---|---|"
row "spectrum picture vs numpy" "${ours_spectrum[*]}" "${peer_spectrum[*]}" " - |"
ours_size=$(stat -c %s "$work/ours.png")
peer_size=$(stat -c %s "$work/pillow.png")
row "PNG save vs Pillow" "${ours_png[*]}" "${peer_png[*]}" \
  " $ours_size / $peer_size = $(printf '%.3f' "$(echo "$ours_size / $peer_size" | bc -l)") |"
