#!/usr/bin/env bash
# Times a first start of the release program on a library of 200,000 demos, 50,000 notes and
# 11,100 folders, beside `find` over the same demo folder.
#
# A start is timed from the moment the shell starts the program until the window's first
# frame, tree filled, is handed to the X server: Qt reports that flush through its logging
# category qt.widgets.painting ("Flushing ... of krellix::FrmMain"), and the script waits for
# that line. Everything a user waits for is inside: loading the program and Qt, the language
# file, path.dat, the scan, building and painting the window. The program runs under Xvfb, with
# a home, config, cache and runtime folder of its own; it is ended after its first frame.
# Figures are wall-clock medians of several runs, after one warm-up run of each.
#
# With KRELLIX_FULL_INDEX=1 the library index holds every demo before the first start (twelve
# players and 200 kills each, current), as after a player's library was indexed; filling it
# takes minutes.
#
# Usage: bench/first_start.sh [BUILD_DIR]   (default build/bench, a Release build)
set -euo pipefail

source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$source_dir/build/bench}"
runs=7

cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKRELLIX_BENCH=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target krellix krellix_make_library \
    krellix_make_index >/dev/null

work="$(mktemp -d)"
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "laying out the library ..."
demos="$("$build/bench/krellix_make_library" 200000 "$work")"
cp "$build/krellix" "$work/program/"
mkdir -p "$work/home" "$work/config" "$work/cache" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
if [ "${KRELLIX_FULL_INDEX:-}" = 1 ]; then
    echo "filling the library index ..."
    "$build/bench/krellix_make_index" "$demos" "$work/cache/krellix"
fi
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

# One X server for every start; it writes the display it chose into the file.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
until [ -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"

milliseconds() { awk -v from="$1" -v to="$2" 'BEGIN { printf "%.1f\n", (to - from) * 1000 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

time_find() {
    local from=$EPOCHREALTIME
    find "$demos" >/dev/null
    milliseconds "$from" "$EPOCHREALTIME"
}

time_start() {
    local log="$work/painting.log"
    rm -f "$log"
    mkfifo "$log"
    local from=$EPOCHREALTIME
    QT_LOGGING_RULES="qt.widgets.painting.info=true" "$work/program/krellix" >/dev/null 2>"$log" &
    local pid=$!
    if ! grep -m1 -q 'Flushing QRegion.*of krellix::FrmMain' <"$log"; then
        echo "the program ended without painting its window" >&2
        exit 1
    fi
    local to=$EPOCHREALTIME
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    milliseconds "$from" "$to"
}

time_find >/dev/null
time_start >/dev/null
find_times=()
start_times=()
for ((run = 0; run < runs; ++run)); do
    find_times+=("$(time_find)")
    start_times+=("$(time_start)")
done
find_ms="$(printf '%s\n' "${find_times[@]}" | median)"
start_ms="$(printf '%s\n' "${start_times[@]}" | median)"
ratio="$(awk -v s="$start_ms" -v f="$find_ms" 'BEGIN { printf "%.2f", s / f }')"
verdict="$(awk -v r="$ratio" 'BEGIN { print (r <= 1.5 ? "met" : "MISSED") }')"

echo "find over the demo folder:       ${find_times[*]} ms, median $find_ms ms"
echo "first start until painted:       ${start_times[*]} ms, median $start_ms ms"
echo "first start / find:              $ratio (target <= 1.5: $verdict)"
