#!/usr/bin/env bash
# Writes what Krellix writes to watch moments of the tests' longer OpenArena recording, as the
# window does (krellix_write_replay), and plays it in the real OpenArena client under Xvfb to its
# end: a replay of one moment (the cut from the lead before it to the end of the recording), and
# a reel of three moments, each cut from the lead before it to a little after it and chained to
# the next through the game's nextdemo. Run by hand, not by ./test; it installs openarena and
# xvfb when missing.
# Usage: tools/play_replay_openarena.sh [FROM [REEL1 REEL2 REEL3]]   (m:ss of the demo; default
# 3:00 and 0:30 1:30 2:30)
# Exit status 0 when the engine played both to their end, 1 when it did not.
set -euo pipefail
cd "$(dirname "$0")/.."
from=${1:-3:00}
reel=("${@:2}")
[ ${#reel[@]} -eq 3 ] || reel=(0:30 1:30 2:30)
recording=$(realpath -m tests/data/oa_bots.dm_71)
[ -f "$recording" ] || { echo "no recording $recording" >&2; exit 1; }

. tools/openarena.sh
openarena_ready
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKRELLIX_BENCH=ON >/dev/null
cmake --build build/release -j8 --target krellix_write_replay >/dev/null

play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
failed=0

# What a run must show: the demos played to their end, what the game ran after each, no error.
judge() {
    local name=$1 log=$2 demos=$3
    shift 3
    local played errors next
    played=$(played_demos "$log")
    errors=$(engine_errors "$log")
    echo "$name: $played of $demos demos played to their end"
    grep -E '^[0-9]+ frames [0-9.]+ seconds' "$log" | sed 's/^/  engine: /'
    for next in "$@"; do
        grep -qF "CL_NextDemo: $next" "$log" || errors+=$'\n'"the game never ran: $next"
    done
    if [ "$played" -eq "$demos" ] && [ -z "$errors" ]; then
        echo "  played to its end"
    else
        [ -z "$errors" ] || { echo "  engine errors:"; echo "$errors" | sed 's/^/    /'; }
        echo "  did not play to its end; the console's last lines:"
        tail -20 "$log" | sed 's/^/    /'
        failed=1
    fi
}

# The replay: the game told to quit once the demo it plays has ended, as no config of Krellix's
# sets nextdemo for a single moment.
mkdir -p "$play/replay/baseoa"
build/release/bench/krellix_write_replay "$recording" "$play/replay/baseoa" from "$from" >/dev/null
play_in_openarena "$play/replay" "$play/replay.log" 1 +set nextdemo quit +exec _krx_temp.cfg
judge "replay from $from of $recording" "$play/replay.log" 1 quit

# The reel: back at its menu after the last moment, where the run ends it.
mkdir -p "$play/reel/baseoa"
build/release/bench/krellix_write_replay "$recording" "$play/reel/baseoa" reel "${reel[@]}" \
    >/dev/null
play_in_openarena "$play/reel" "$play/reel.log" 3 +exec _krx_temp.cfg
judge "reel of ${reel[*]} of $recording" "$play/reel.log" 3 \
    "exec _krx_play_1_2.cfg" "exec _krx_play_1_3.cfg"
exit $failed
