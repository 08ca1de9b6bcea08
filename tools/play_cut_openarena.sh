#!/usr/bin/env bash
# Cuts the tests' longer OpenArena recording with krellix-demo and plays the cut in the real
# OpenArena client under Xvfb, as fast as it renders (timedemo), to its end: the engine's own
# reader judges the cut. Run by hand, not by ./test; it installs openarena and xvfb when missing.
# Usage: tools/play_cut_openarena.sh [FROM TO]   (default 1:00 1:30, m:ss of the demo)
# Exit status 0 when the engine played the cut to its end, 1 when it did not.
set -euo pipefail
cd "$(dirname "$0")/.."
from=${1:-1:00}
to=${2:-1:30}
recording=$(realpath -m tests/data/oa_bots.dm_71)
[ -f "$recording" ] || { echo "no recording $recording" >&2; exit 1; }

. tools/openarena.sh
openarena_ready
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j8 --target krellix-demo >/dev/null

play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
mkdir -p "$play/game/baseoa/demos"
build/release/krellix-demo cut "$recording" "$from" "$to" -o "$play/game/baseoa/demos/cut.dm_71"

log="$play/console.log"
play_in_openarena "$play/game" "$log" 1 +set nextdemo quit +demo cut

# The engine prints its frame count when a demo has played to its end, then runs nextdemo.
frames=$(grep -E '^[0-9]+ frames [0-9.]+ seconds' "$log" || true)
errors=$(engine_errors "$log")
echo "cut $from to $to of $recording"
echo "engine: ${frames:-no frame count}"
[ -z "$errors" ] || { echo "engine errors:"; echo "$errors"; }
if [ -n "$frames" ] && grep -q '^CL_NextDemo: quit' "$log" && [ -z "$errors" ]; then
    echo "played to its end"
else
    echo "did not play to its end; the console's last lines:"
    tail -20 "$log"
    exit 1
fi
