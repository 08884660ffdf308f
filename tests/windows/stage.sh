#!/usr/bin/env bash
# The Windows stage of test.sh: cross-builds the native core with mingw-w64 and runs its unit
# tests and the brumo-invoke smoke test under Wine (headless), in a fresh Wine prefix with a
# drive letter and a network share mapped to fresh folders.
#   tests/windows/stage.sh [JOBS]
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${1:-$(nproc)}
build=build/windows

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j "$jobs"

work=$(mktemp -d)
export WINEPREFIX="$work/prefix"
cleanup() {
    # The prefix's own wineserver ends a moment after its last program; wait for it.
    /usr/lib/wine/wineserver -w || true
    rm -rf "$work"
}
trap cleanup EXIT
# One Wine start makes the prefix, before the tests start in parallel.
tools/wine-run.sh wineboot --init
mkdir -p "$work/drive" "$work/share" "$WINEPREFIX/dosdevices/unc/brumo"
ln -s "$work/drive" "$WINEPREFIX/dosdevices/r:"
ln -s "$work/share" "$WINEPREFIX/dosdevices/unc/brumo/music"
export BRUMO_TEST_DRIVE=R: BRUMO_TEST_SHARE=//brumo/music
# Links below a music folder, which a Windows program under Wine cannot make itself.
mkdir -p "$work/tree/real"
: >"$work/tree/real/inside.mp3"
ln -s real "$work/tree/link"
ln -s . "$work/tree/loop"
export BRUMO_TEST_LINKED_TREE="Z:$work/tree"

ctest --test-dir "$build" --output-on-failure -j "$jobs" -L windows
