#!/usr/bin/env bash
# CPU used by platform-demo idle in its SDL window under Xvfb: /usr/bin/time over the whole
# 6-second run (start-up included), and the demo's and the X server's CPU over 4 idle seconds
# after the window is up (from /proc, in clock ticks).
# Usage: bench/platform/idle_window_cpu.sh [BUILD_DIR]   (default: build)
set -euo pipefail
build=${1:-build}
demo="$build/bin/platform-demo"
[[ -x $demo ]] || { echo "build $demo first" >&2; exit 1; }
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp 2>/dev/null &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
display=":$(head -1 "$work/display")"
printf 'wait 6000\nkey Esc\n' > "$work/idle.script"
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
DISPLAY=$display PLATFORM_SCRIPT="$work/idle.script" \
    /usr/bin/time -f '%U %S %e' -o "$work/time" "$demo" > /dev/null &
timer=$!
sleep 1.5
pid=$(pgrep -P "$timer" -x platform-demo)
demoStart=$(ticks "$pid"); xStart=$(ticks "$xvfb")
sleep 4
demoEnd=$(ticks "$pid"); xEnd=$(ticks "$xvfb")
wait "$timer"
read -r user sys elapsed < "$work/time"
hz=$(getconf CLK_TCK)
echo "whole run: ${elapsed}s elapsed, user ${user}s, system ${sys}s (start-up included)"
echo "4 idle seconds: platform-demo $(( (demoEnd - demoStart) * 1000 / hz )) ms CPU," \
     "Xvfb $(( (xEnd - xStart) * 1000 / hz )) ms CPU"
