#!/usr/bin/env bash
# The scan benchmark. Builds the readers (outside the repository), makes the library once, warms
# the page cache, runs Brumo's scan, the floor, TagLib and mutagen on the same files, times
# read_audio_file on a 10 MB file, and prints the figures side by side.
#
#   bench/scan/run.sh            (BRUMO_BENCH_FILES=2000, BRUMO_BENCH_RUNS=3 to change them)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/brumo-bench
build=${BRUMO_BENCH_BUILD:-$cache/build}
files=${BRUMO_BENCH_FILES:-2000}
runs=${BRUMO_BENCH_RUNS:-3}
py=/usr/bin/python3 # Debian's, with python3-mutagen

for tool in lame ffmpeg sox "$py"; do
    command -v "$tool" >/dev/null || { echo "run.sh needs $tool (tools/install-deps.sh test)" >&2; exit 1; }
done
"$py" -c 'import mutagen' || { echo "run.sh needs python3-mutagen" >&2; exit 1; }

echo "== building the readers in $build" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRUMO_WITH_BENCH=ON \
    -DBRUMO_WITH_TESTS=OFF -DBRUMO_WITH_UI=OFF -DBRUMO_WITH_GTK=OFF >/dev/null
cmake --build "$build" -j6 --target brumo_bench floor_scan taglib_scan >/dev/null
bin=$build/bench/scan

echo "== library under $cache (made once)" >&2
libroot=$("$py" "$here/make_library.py" "$cache" "$files")
lib=$libroot/music

audio=$cache/audio-10MB.mp3
if [ ! -s "$audio" ]; then
    find "$lib" -name '*.mp3' -size +3M -print0 | sort -z | xargs -0 cat | head -c 10000000 >"$audio"
fi

echo "== warming the page cache" >&2
find "$lib" -type f -print0 | xargs -0 cat >/dev/null
cat "$audio" >/dev/null

threads=$("$bin/brumo_bench" threads "$lib")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
results=$out/results

echo "== running ($runs runs each, $threads threads for Brumo and the floor)" >&2
# Interleaved, so that a slow moment of the machine does not fall on one reader only.
for i in $(seq "$runs"); do
    "$bin/brumo_bench" scan "$lib" --rows "$out/brumo.tsv" >>"$results"
    "$bin/floor_scan" "$lib" -j "$threads" >>"$results"
    "$bin/taglib_scan" "$lib" --rows "$out/taglib.tsv" >>"$results"
    "$bin/taglib_scan" "$lib" -j "$threads" >>"$results"
done
"$py" "$here/mutagen_scan.py" "$lib" --rows "$out/mutagen.tsv" >>"$results"
"$bin/brumo_bench" audio "$audio" 10 >>"$results"
"$bin/brumo_bench" base64 "$audio" 10 >>"$results"

echo
"$py" "$here/report.py" "$results" "$libroot/manifest.json" "$lib" "$out"
