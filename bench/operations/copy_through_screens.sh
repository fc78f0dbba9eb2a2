#!/usr/bin/env bash
# A directory of FILES files of 4 KiB copied through the file manager's own screens (headless,
# played from a script: the tree's Copy Directory, the target typed, the question answered)
# against `cp -r --preserve=timestamps` of the same directory, in the same run: both pinned to
# the same core, in PAIRS interleaved pairs (the order alternating), each into a fresh target
# removed outside the timing. The program's start-up, listing and exit are timed on their own
# (the same script answering No to the question) and taken off its time. Prints the median and
# the minimum of the pair ratios and the median times.
# Usage: bench/operations/copy_through_screens.sh [BUILD_DIR] [FILES] [PAIRS]
#        (defaults: build, 5000, 9; with BENCH_SMOKE=1: 50 files, one pair)
set -euo pipefail
build=${1:-build}
files=${2:-5000}
pairs=${3:-9}
if [[ -n ${BENCH_SMOKE:-} ]]; then
    files=${2:-50}
    pairs=${3:-1}
fi
program="$build/bin/norp"
[[ -x $program && -f $build/bin/NORP.WKR ]] || { echo "build $program first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpu=$(taskset -pc $$ | sed 's/.*: //; s/.*[,-]//')

# C: holds the program, its resources, the source and the target; the settings live outside.
mkdir -p "$work/c/src" "$work/data"
cp "$program" "$build/bin/NORP.WKR" "$work/c/"
head -c $((files * 4096)) /dev/urandom > "$work/blob"
(cd "$work/c/src" && split -a 5 -d -b 4096 "$work/blob" f && for f in f*; do mv "$f" "$f.bin"; done)
rm "$work/blob"

# The start-up notice and splash; the tree's rows: C:\ (71), dest (79), src (87); Ins on the
# tree is Copy Directory. The long wait lets the copy finish (virtual time moves with the
# work only), then the program ends.
script() {
    printf '%s\n' 'wait 300' 'key Enter' 'wait 3000' 'click 58 87' 'wait 300' 'key Ins' \
        'wait 300' 'type C:\dest' 'key Enter' 'wait 300' "key $1" 'wait 600000' 'key Alt+X' \
        'wait 500'
}
script Enter > "$work/copy.script"
script Esc > "$work/none.script"

now() { date +%s%N; }
# Runs the program with a script; prints its time in ns.
norp() {
    rm -rf "$work/c/dest"
    mkdir "$work/c/dest"
    sync
    local start end
    start=$(now)
    (cd "$work/c" && PLATFORM_DISPLAY=headless DOS_DRIVES="C:=$work/c" XDG_DATA_HOME="$work/data" \
        HOME="$work" NORP= PLATFORM_SCRIPT="$work/$1.script" exec taskset -c "$cpu" ./norp) \
        > "$work/norp.log" 2>&1 || { echo "norp failed:" >&2; cat "$work/norp.log" >&2; exit 1; }
    end=$(now)
    echo $((end - start))
}
cpr() {
    rm -rf "$work/cp"
    sync
    local start end
    start=$(now)
    taskset -c "$cpu" cp -r --preserve=timestamps "$work/c/src" "$work/cp"
    end=$(now)
    echo $((end - start))
}
check() {
    local got
    got=$(find "$1" -type f | wc -l)
    [[ $got -eq $files ]] || { echo "$1 holds $got files, not $files" >&2; exit 1; }
}

copies=() bases=() cps=() ratios=()
for ((i = 0; i < pairs; i++)); do
    if ((i % 2 == 0)); then
        t=$(norp copy); check "$work/c/dest"; c=$(cpr); check "$work/cp"
    else
        c=$(cpr); check "$work/cp"; t=$(norp copy); check "$work/c/dest"
    fi
    b=$(norp none)
    copies+=("$t") bases+=("$b") cps+=("$c")
    ratios+=("$(awk -v t="$t" -v b="$b" -v c="$c" 'BEGIN { printf "%.3f", (t - b) / c }')")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
minimum() { printf '%s\n' "$@" | sort -g | head -1; }
ms() { awk -v ns="$1" 'BEGIN { printf "%.1f ms", ns / 1e6 }'; }
echo "copy of $files x 4 KiB through the screens against cp -r, $pairs pairs on cpu $cpu:" \
    "ratio median $(median "${ratios[@]}"), minimum $(minimum "${ratios[@]}");" \
    "median times: run $(ms "$(median "${copies[@]}")"), start-up and exit" \
    "$(ms "$(median "${bases[@]}")"), cp $(ms "$(median "${cps[@]}")")"
