#!/usr/bin/env bash
# A batch on a pretend cluster: four shards as separate processes over 40 pictures, one
# killed midway and run again with --skip-existing, one shared report; then the README's
# Slurm array line and its GNU parallel line (local job slots in place of hosts). Every
# way must give the same files as a single run, byte for byte.
#   cluster_simulation.sh VEXLAR README
set -euo pipefail
vexlar=$1 readme=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
fail() { echo "$*" >&2; exit 1; }

# 40 grey pictures of different sizes, so that the shards' byte balance matters.
mkdir in
for i in $(seq -w 1 40); do
  size=$((512 + 32 * (10#$i % 7)))
  { printf 'P5\n%d %d\n255\n' "$size" "$size"
    head -c $((size * size)) /dev/urandom; } >"in/micrograph $i.pgm"
done
ls in/*.pgm >list.txt
filter=(--pass 0:0.1 --shape gaussian)

"$vexlar" run --inputs-from list.txt -o reference/ "${filter[@]}" 2>/dev/null
same_as_reference() {  # folder
  for file in reference/*; do
    cmp -s "$file" "$1/${file#reference/}" || fail "$1: ${file#reference/} differs from the single run"
  done
  [ "$(find "$1" -type f ! -name '*.part' | wc -l)" -eq 40 ] || fail "$1: not 40 results"
}

# Four shards at once, sharing one report; shard 2 is killed once it has done a job.
# (exec, so that the process killed is vexlar itself)
shard() { exec "$vexlar" run --inputs-from list.txt -o shards/ "${filter[@]}" --shard "$1/4" --skip-existing \
  --report report.jsonl 2>/dev/null; }
for k in 1 3 4; do shard $k & done
shard 2 & victim=$!
for _ in $(seq 2000); do
  grep -q '"shard":"2/4"' report.jsonl 2>/dev/null && break
  sleep 0.005
done
kill -9 "$victim" 2>/dev/null || fail "shard 2 ended before it could be cut short"
wait "$victim" || true
wait
before=$(grep -c '"shard":"2/4"' report.jsonl)
[ "$before" -lt 10 ] || fail "shard 2 had done all its jobs"
(shard 2)
same_as_reference shards
# Partial files left by the cut belong to the killed process alone.
if find shards -name '*.part' | grep -v "\.$victim-" | grep -q .; then fail "stray partial files"; fi

python3 - report.jsonl <<'PY'
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
jobs = [json.loads(line) for line in lines]
keys = {"input", "output", "status", "reason", "steps_ms", "elapsed_ms", "peak_memory_kib", "host", "shard", "ended"}
assert all(set(job) == keys for job in jobs), "a line lacks a field"
last = {}
for job in jobs:
    if not (job["status"] == "skipped" and last.get(job["input"]) == "done"):
        last[job["input"]] = job["status"]
assert len(last) == 40 and set(last.values()) <= {"done", "skipped"}, last
assert sum(job["shard"] != "2/4" for job in jobs) == 30, "one line per job of shards 1, 3 and 4"
PY
"$vexlar" report report.jsonl | grep -q '^report.jsonl: 40 inputs on 1 host: 40 done, 0 skipped, 0 failed$' ||
  fail "$("$vexlar" report report.jsonl)"

# The README's two command lines, as written there.
slurm=$(grep -E '^    vexlar run .*--shard-from SLURM_ARRAY_TASK_ID/16' "$readme" | sed 's/^    //')
parallel_line=$(grep -E '^    parallel --sshloginfile nodes.txt ' "$readme" | sed 's/^    //')
[ -n "$slurm" ] && [ -n "$parallel_line" ] || fail "the README's cluster lines are missing"
for task in $(seq 16); do
  (export SLURM_ARRAY_TASK_ID=$task; eval "${slurm/vexlar/\"\$vexlar\"}" 2>/dev/null)
done
same_as_reference cleaned
rm -rf cleaned report.jsonl
command -v parallel >/dev/null || fail "GNU parallel is not installed"
local_line=${parallel_line/--sshloginfile nodes.txt --workdir ./-j 4}
eval "${local_line/ vexlar / \"\$vexlar\" }" >/dev/null 2>&1 </dev/null
same_as_reference cleaned
echo "4 shards, one cut short and resumed, the Slurm array and the parallel line all match the single run"
