#!/usr/bin/env bash
# Builds Brumo and runs every test (installing what is missing): the unit, peer, window and
# browser tests, the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# native core's unit tests built for Windows and run under Wine, and each fuzzer for a bounded
# time.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh test

jobs=$(nproc)
# Every tool is installed now: a test that would skip for a missing one fails instead.
export BRUMO_REQUIRE_TOOLS=1

echo "== build and test"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" -LE fuzz

echo "== unit tests under ASan and UBSan"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRUMO_SANITIZE=ON \
    -DBRUMO_WITH_UI=OFF -DBRUMO_WITH_GTK=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs" -L unit

echo "== native core for Windows (mingw-w64), unit tests under Wine"
tests/windows/stage.sh "$jobs"

echo "== fuzzers"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 -DBRUMO_FUZZ=ON \
    -DBRUMO_WITH_TESTS=OFF -DBRUMO_WITH_UI=OFF -DBRUMO_WITH_GTK=OFF
cmake --build build/fuzz -j "$jobs"
ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -L fuzz

echo "== all tests passed"
