#!/usr/bin/env bash
# Runs every benchmark program of a build once at its small size (BENCH_SMOKE=1), and the
# benchmark scripts that have such a size, so that a benchmark that no longer runs fails CI.
# The figures of such a run mean nothing.
# Usage: bench/run_smoke.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=${1:-build}
[[ -d $build/bench ]] || { echo "no benchmarks in $build/bench" >&2; exit 1; }
failed=0 ran=0
for program in "$build"/bench/*; do
    [[ -f $program && -x $program ]] || continue
    ran=$((ran + 1))
    if ! BENCH_SMOKE=1 "$program" --benchmark_min_time=0.000001 > "$program.smoke.log" 2>&1 \
        || grep -q 'error_occurred\|ERROR OCCURRED' "$program.smoke.log"; then
        echo "benchmark failed: $program" >&2
        tail -20 "$program.smoke.log" >&2
        failed=1
    fi
done
# The scripts, each with the arguments of its small size.
scripts=("operations/copy_through_screens.sh $build" "platform/idle_window_cpu.sh $build norp 2")
for entry in "${scripts[@]}"; do
    read -r -a words <<< "$entry"
    script="$(dirname "$0")/${words[0]}"
    ran=$((ran + 1))
    log="$build/bench/$(basename "$script").smoke.log"
    if ! BENCH_SMOKE=1 "$script" "${words[@]:1}" > "$log" 2>&1; then
        echo "benchmark failed: $script" >&2
        tail -20 "$log" >&2
        failed=1
    fi
done
echo "benchmark smoke run: $ran programs"
exit "$failed"
