#!/usr/bin/env bash
# CPU a program uses idle in its SDL window under Xvfb: the program's and the X server's CPU
# over SECONDS idle seconds once the window is up (from /proc, in clock ticks), as a share of
# one core.
# Usage: bench/platform/idle_window_cpu.sh [BUILD_DIR] [norp|wenlo|platform-demo] [SECONDS]
#        (defaults: build, norp, 60)
set -euo pipefail
build=${1:-build}
name=${2:-norp}
seconds=${3:-60}
program="$build/bin/$name"
[[ -x $program ]] || { echo "build $program first" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 2>/dev/null &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
display=":$(head -1 "$work/display")"
# The script only waits: the program idles, then ends when the script is used up.
printf 'wait %d\n' $(( (seconds + 4) * 1000 )) > "$work/idle.script"
mkdir -p "$work/c" "$work/d"
cp -r "$build/bin/." "$work/d/"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
(cd "$work/d" && DISPLAY=$display PLATFORM_SCRIPT="$work/idle.script" \
    DOS_DRIVES="C:=$work/c;D:=$work/d" NORP="$work/d/norp.CFG" exec "./$name") \
    > /dev/null 2>&1 &
pid=$!
sleep 3
start=$(ticks "$pid"); xStart=$(ticks "$xvfb")
sleep "$seconds"
end=$(ticks "$pid"); xEnd=$(ticks "$xvfb")
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
hz=$(getconf CLK_TCK)
used=$(( (end - start) * 1000 / hz ))
xUsed=$(( (xEnd - xStart) * 1000 / hz ))
share() { awk -v ms="$1" -v s="$seconds" 'BEGIN { printf "%.2f%%", ms / (s * 10) }'; }
echo "$name idle ${seconds}s: $used ms CPU ($(share $used) of a core)," \
     "Xvfb $xUsed ms ($(share $xUsed))"
