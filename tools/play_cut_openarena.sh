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

for tool in xvfb-run:xvfb /usr/games/openarena:openarena; do
    command -v "${tool%%:*}" >/dev/null || {
        sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${tool##*:}"
    }
done
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j8 --target krellix-demo >/dev/null

# The game's home and the player's own home of its own, so that nothing of a real install
# changes and nothing of it is used.
play=$(mktemp -d)
trap 'rm -rf "$play"' EXIT
mkdir -p "$play/home" "$play/game/baseoa/demos"
build/release/krellix-demo cut "$recording" "$from" "$to" -o "$play/game/baseoa/demos/cut.dm_71"

log="$play/console.log"
HOME="$play/home" timeout 300 xvfb-run -a -s "-screen 0 640x480x24" /usr/games/openarena \
    +set fs_homepath "$play/game" +set r_mode 3 +set r_fullscreen 0 +set s_initsound 0 \
    +set com_ansiColor 0 +set developer 1 +set in_nograb 1 \
    +set timedemo 1 +set nextdemo quit +demo cut >"$log" 2>&1 || true

# The engine prints its frame count when a demo has played to its end, then runs nextdemo.
frames=$(grep -E '^[0-9]+ frames [0-9.]+ seconds' "$log" || true)
errors=$(grep -E 'ERROR|Com_Error|Delta from invalid|Delta frame too old|Delta parseEntitiesNum|CL_ParseServerMessage|Illegible server message' "$log" || true)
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
