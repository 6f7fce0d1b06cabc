#!/usr/bin/env bash
# Compiles a one-line source that includes HEADER with the include paths of one target
# and checks the answer: "sees" must compile, "blind" must fail on that very header.
#   include_probe.sh COMPILER sees|blind HEADER INCLUDE_DIR...
set -uo pipefail
compiler=$1 expect=$2 header=$3
shift 3
flags=()
for dir in "$@"; do flags+=("-I$dir"); done
log=$(printf '#include "%s"\n' "$header" | "$compiler" -std=c++17 -fsyntax-only "${flags[@]}" -x c++ - 2>&1)
status=$?
if [ "$expect" = sees ]; then
  [ $status -eq 0 ] || { echo "$log"; echo "FAIL: $header should be reachable"; exit 1; }
else
  grep -q "$header: No such file or directory" <<<"$log" || { echo "$log"; echo "FAIL: $header should not be reachable"; exit 1; }
fi
echo "$expect $header"
