#!/usr/bin/env bash
# Checks that the C and C++ lines changed since a base commit follow .clang-format;
# prints the reformatting they need and fails when they do not. Only changed lines are
# checked, so touching a file does not ask for the whole file to be reformatted.
#   scripts/check-format.sh [BASE]
# Without BASE: the merge base with origin/main; without that remote, the merge base
# with a local main that HEAD is not on; else the parent of HEAD. Uncommitted changes
# to tracked files are checked too.
set -euo pipefail
cd "$(dirname "$0")/.."

has() { git rev-parse --verify -q "$1^{commit}" >/dev/null; }

base=${1:-}
if [ -z "$base" ]; then
  if has origin/main; then
    base=$(git merge-base HEAD origin/main)
  elif has main && ! git merge-base --is-ancestor HEAD main; then
    base=$(git merge-base HEAD main)
  elif has HEAD~1; then
    base=HEAD~1
  else
    echo "format: no earlier commit to compare with"
    exit 0
  fi
fi

formatter=$(command -v git-clang-format-14 || command -v git-clang-format) || {
  echo "format: git-clang-format not found (Debian package clang-format-14)" >&2
  exit 1
}
out=$("$formatter" --binary "$(command -v clang-format-14 || command -v clang-format)" --diff \
      --extensions c,h,cpp "$base" -- 2>&1)
case $out in
  "no modified files to format" | "clang-format did not modify any files" | "")
    echo "format: lines changed since $(git rev-parse --short "$base") follow .clang-format"
    ;;
  *)
    printf '%s\n' "$out"
    echo "format: the lines above do not follow .clang-format; run" \
         "git clang-format-14 $(git rev-parse --short "$base") to fix them" >&2
    exit 1
    ;;
esac
