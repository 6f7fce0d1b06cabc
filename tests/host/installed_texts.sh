#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the host's man page and bash
# completion there: the page is the program's, and the script completes commands,
# options and their values as a shell would.
#   installed_texts.sh BUILD_DIR MANDIR DATADIR
set -euo pipefail
build=$1 mandir=$2 datadir=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

page=$prefix/$mandir/man1/vexlar.1
script=$prefix/$datadir/bash-completion/completions/vexlar
[ -s "$page" ] || { echo "no man page at $page"; exit 1; }
[ -s "$script" ] || { echo "no completion script at $script"; exit 1; }
grep -q '^\.TH VEXLAR 1 ' "$page" || { echo "the man page has no title line"; exit 1; }
grep -q '^\\fB\\-\\-pass\\fR \\fIFROM:TO\\fR$' "$page" || { echo "the man page lacks --pass"; exit 1; }

# Each case: the words on the line (the last is being completed), and the answer.
bash --norc --noprofile -c '
  set -u
  source "$1"
  complete -p vexlar | grep -q -- "-F _vexlar vexlar" || { echo "vexlar has no completion"; exit 1; }
  failed=0
  expect() {  # expected answer, words...
    local want=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _vexlar
    local got="${COMPREPLY[*]}"
    if [ "$got" != "$want" ]; then
      echo "completing \"$*\": got \"$got\", want \"$want\""
      failed=1
    fi
  }
  expect "run"                vexlar ru
  expect "--pass --pad"       vexlar run a.bmp --pa
  expect "--jobs"             vexlar run a.bmp --jo
  expect ""                   vexlar volume a.nrrd --jo
  expect "--sigma --size"     vexlar volume a.nrrd --si
  expect "dct dct8"           vexlar run a.bmp -t d
  expect "gaussian"           vexlar run a.bmp --shape g
  expect "u8 u16"             vexlar run a.bmp --output-type u
  expect "Filter"             vexlar help Fil
  expect "run"                vexlar help ru
  expect "--library"          vexlar --lib
  expect "modules"            vexlar --library x.so mod
  expect "edge"               vexlar run a.bmp --pad = e
  expect "zero mirror edge"   vexlar run a.bmp --pad = ""
  exit $failed
' completion "$script"
echo "the installed man page and completion script answer"
