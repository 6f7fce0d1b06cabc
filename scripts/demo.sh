#!/usr/bin/env bash
# The main job: builds the native library and the command-line host (installing the
# build tools when missing) and runs the demo on the built-in sample picture.
# Arguments are passed to `vexlar demo` (for example `-o DIR`).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh native
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=OFF >/dev/null
cmake --build build/native -j "$(nproc)" >/dev/null
exec build/native/bin/vexlar demo "$@"
