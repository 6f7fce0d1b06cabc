#!/usr/bin/env bash
# Checks the export table and the imports of the Windows library: the export directory
# named Vexlar.dll, exactly the 44 undecorated entry points, and only system DLLs imported.
set -euo pipefail
dll=$1
dump=$(i686-w64-mingw32-objdump -p "$dll")
if ! grep -qE '^Name[[:space:]]+[0-9a-f]+ Vexlar\.dll$' <<<"$dump"; then
  echo "the export directory does not carry the name Vexlar.dll"; exit 1
fi
names=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -nE 's/^\s*\[ *[0-9]+\] ([A-Za-z0-9_@]+)$/\1/p')
expected=$( { echo Get_Modules; echo Free_DLL_Descr
  for m in ForwardTransform InverseTransform Filter LatticeLoader LatticeSaver Volume2Lattice Lattice2Volume; do
    for s in SETUP_FUNC MAIN_MODULE_FUNC HELP_FUNC FREE_DATA FREE_SETUP_DATA FREE_STATE; do echo "${m}_$s"; done
  done; } | sort)
if [ "$(sort <<<"$names")" != "$expected" ]; then
  echo "export table differs:"; diff <(sort <<<"$names") <(echo "$expected") || true
  exit 1
fi
imports=$(grep -oE 'DLL Name: .*' <<<"$dump" | cut -d' ' -f3 | tr 'a-z' 'A-Z' | sort -u)
for dll_name in $imports; do
  case "$dll_name" in
    KERNEL32.DLL|USER32.DLL|GDI32.DLL|COMCTL32.DLL|COMDLG32.DLL|MSVCRT.DLL|ADVAPI32.DLL|SHELL32.DLL) ;;
    *) echo "imports a non-system DLL: $dll_name"; exit 1 ;;
  esac
done
echo "exports: 44 undecorated entry points; imports: $(echo $imports)"
