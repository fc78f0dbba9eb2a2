#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for SECONDS each, all at once, starting from its
# seed corpus in fuzz/corpus/TARGET. New inputs go to a scratch directory, never into the
# committed corpus. Fails when a target crashes, leaks, times out or has no seed corpus.
# Usage: fuzz/run_all.sh [BUILD_DIR] [SECONDS]   (defaults: build-fuzz 20)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-20}
[[ -d $build/fuzz ]] || { echo "no fuzz targets in $build/fuzz (configure with -DFUZZ=ON)" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
declare -A pids=()
for target in "$build"/fuzz/*_fuzz; do
    [[ -f $target && -x $target ]] || continue
    name=$(basename "$target")
    seeds=fuzz/corpus/$name
    if [[ ! -d $seeds ]] || [[ -z $(ls -A "$seeds") ]]; then
        echo "fuzz target $name has no seed corpus in $seeds" >&2
        exit 1
    fi
    mkdir -p "$scratch/$name"
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$scratch/$name/" "$scratch/$name" "$seeds" > "$scratch/$name.log" 2>&1 &
    pids[$name]=$!
done
failed=0
for name in "${!pids[@]}"; do
    if wait "${pids[$name]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$name.log" | grep -o '[0-9]*$' || echo '?')
        echo "fuzz $name: $runs runs, nothing found"
    else
        echo "fuzz $name FAILED:" >&2
        tail -40 "$scratch/$name.log" >&2
        failed=1
    fi
done
exit "$failed"
