#!/usr/bin/env bash
# Runs a Windows program of the cross-build under Debian's wine64, headless. The Wine prefix is
# $WINEPREFIX (test.sh makes a fresh one per run); without it, build/wine-prefix beside this file.
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
# Command lines and file names cross between Linux and Windows as UTF-8.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset DISPLAY
exec /usr/lib/wine/wine64 "$@"
