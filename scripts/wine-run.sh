#!/usr/bin/env bash
# Runs a Windows program under wine for CTest. One wine server stays alive between
# tests (a cold start per test costs seconds), the prefix is the project's own and is
# initialised once under a lock, and wine's helpers never inherit the test's output.
set -euo pipefail

export WINEPREFIX="${VEXLAR_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/vexlar-wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win32

prepare_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec 9>"$WINEPREFIX.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.vexlar-ready" ]; then
    wineboot -i >/dev/null 2>&1 </dev/null || true
    wineserver -w
    # No window manager under Xvfb: unmanaged windows avoid a 2 s wait on every hide.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
    # The fonts that Debian's wine ships, so dialogs get their own font, not a fallback.
    fonts="$WINEPREFIX/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    dpkg -L fonts-wine 2>/dev/null | grep -iE '\.(ttf|fon)$' | while read -r f; do cp -f "$f" "$fonts/"; done
    wineserver -w
    touch "$WINEPREFIX/.vexlar-ready"
  fi
  # A persistent server and wine's helper processes (services, devices), started with
  # their output detached: started by the test itself they would hold its output pipe
  # open and CTest would wait for them.
  wineserver -p60 >/dev/null 2>&1 </dev/null || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null || true
  flock -u 9
}

prepare_prefix
exec 9>&-
exec wine "$@"
