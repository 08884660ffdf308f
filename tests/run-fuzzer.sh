#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SECONDS WORK_CORPUS SEED_DIR...
# Runs one libFuzzer target for a bounded time; a crash, leak, timeout or out-of-memory
# finding makes it exit non-zero, and the reproducer lands in the working folder.
set -euo pipefail
fuzzer=$1; seconds=$2; work=$3; shift 3
mkdir -p "$work/corpus" "$work/findings"
seeds=()
for d in "$@"; do [ -d "$d" ] && seeds+=("$d"); done
exec "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1048576 \
    -artifact_prefix="$work/findings/" -print_final_stats=1 \
    "$work/corpus" "${seeds[@]}"
