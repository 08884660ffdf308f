#!/usr/bin/env bash
# The scan benchmark. Builds the readers (outside the repository), makes the library once, warms
# the page cache, runs Brumo's scan, the floor, TagLib and mutagen on the same files, times
# read_audio_file on a 10 MB file, and prints the figures side by side.
#
#   bench/scan/run.sh   (BRUMO_BENCH_FILES=2000 and BRUMO_BENCH_RUNS=7 change the sizes;
#                        BRUMO_BENCH_BIN=DIR takes the readers from DIR instead of building;
#                        BRUMO_BENCH_CPUS=N pins every reader to the first N CPUs, to see what a
#                        smaller machine gets)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/brumo-bench
build=${BRUMO_BENCH_BUILD:-$cache/build}
files=${BRUMO_BENCH_FILES:-2000}
runs=${BRUMO_BENCH_RUNS:-7}
py=/usr/bin/python3 # Debian's, with python3-mutagen

for tool in lame ffmpeg sox "$py"; do
    command -v "$tool" >/dev/null || { echo "run.sh needs $tool (tools/install-deps.sh test)" >&2; exit 1; }
done
"$py" -c 'import mutagen' || { echo "run.sh needs python3-mutagen" >&2; exit 1; }

if [ -n "${BRUMO_BENCH_BIN:-}" ]; then
    bin=$BRUMO_BENCH_BIN # readers built elsewhere
else
    echo "== building the readers in $build" >&2
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRUMO_WITH_BENCH=ON \
        -DBRUMO_WITH_TESTS=OFF -DBRUMO_WITH_UI=OFF -DBRUMO_WITH_GTK=OFF >/dev/null
    cmake --build "$build" -j6 --target brumo_bench floor_scan taglib_scan >/dev/null
    bin=$build/bench/scan
fi

echo "== library under $cache (made once)" >&2
libroot=$("$py" "$here/make_library.py" "$cache" "$files")
lib=$libroot/music

audio=$cache/audio-10MB.mp3
if [ ! -s "$audio" ]; then
    # 10 MB of real MP3 bytes (head closes the pipe early, hence the "|| true")
    { find "$lib" -name '*.mp3' -size +3M -print0 | sort -z | xargs -0 cat 2>/dev/null || true; } |
        head -c 10000000 >"$audio.part" || true
    [ "$(stat -c %s "$audio.part")" = 10000000 ] && mv "$audio.part" "$audio"
fi

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
echo "== warming the page cache" >&2
find "$lib" -type f -print0 | xargs -0 cat >/dev/null
cat "$audio" >/dev/null

pin=()
if [ -n "${BRUMO_BENCH_CPUS:-}" ]; then
    pin=(taskset -c "0-$((BRUMO_BENCH_CPUS - 1))")
fi
threads=$("${pin[@]}" "$bin/brumo_bench" threads "$lib")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "== running ($runs runs each, $threads threads for Brumo and the floor)" >&2
# The whole library, then the same files split by whether a Xing/Info frame count gives the
# duration. Runs are interleaved, so that a busy moment of the machine hits every reader alike.
for tree in all counted uncounted; do
    dir=$lib
    [ "$tree" = all ] || dir=$libroot/views/$tree
    results=$out/results-$tree
    for i in $(seq "$runs"); do
        "${pin[@]}" "$bin/brumo_bench" scan "$dir" --rows "$out/brumo-$tree.tsv" >>"$results"
        "${pin[@]}" "$bin/floor_scan" "$dir" -j "$threads" >>"$results"
        "${pin[@]}" "$bin/floor_scan" "$dir" -j "$threads" --mmap >>"$results"
        "${pin[@]}" "$bin/taglib_scan" "$dir" >>"$results"
        "${pin[@]}" "$bin/taglib_scan" "$dir" -j "$threads" >>"$results"
    done
    "${pin[@]}" "$py" "$here/mutagen_scan.py" "$dir" >>"$results"
done
for i in $(seq "$runs"); do
    "${pin[@]}" "$bin/brumo_bench" audio "$audio" 5 >>"$out/results-audio"
    "${pin[@]}" "$bin/brumo_bench" base64 "$audio" 5 >>"$out/results-audio"
done

echo
echo "Machine: $(nproc --all) hardware threads${BRUMO_BENCH_CPUS:+, readers pinned to $BRUMO_BENCH_CPUS}; load average before the runs: $load_before"
"$py" "$here/report.py" "$libroot" "$out"
