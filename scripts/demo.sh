#!/usr/bin/env bash
# The main job: builds the native library and the command-line host (installing the
# build tools when missing) and runs the demo on the built-in sample picture.
# Arguments are passed to `vexlar demo` (for example `-o DIR`).
set -euo pipefail
cd "$(dirname "$0")/.."
say() { echo "demo: $*" >&2; }
say "checking the build tools (installing the missing Debian packages)"
scripts/install-deps.sh native
say "configuring the release build in build/native"
cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEXLAR_TESTS=OFF >/dev/null
say "building the library and vexlar (a minute or two the first time)"
cmake --build build/native -j "$(nproc)" >/dev/null
say "running build/native/bin/vexlar demo $*"
exec build/native/bin/vexlar demo "$@"
