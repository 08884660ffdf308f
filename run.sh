#!/usr/bin/env bash
# Builds Brumo (installing what is missing) and opens it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRUMO_WITH_TESTS=OFF
cmake --build build/release --target brumo
exec build/release/src/app/brumo "$@"
