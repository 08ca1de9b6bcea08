#!/usr/bin/env bash
# Starts Krellix under Xvfb with a sample demo library and saves a picture of its window at its
# start size, then one of the window enlarged with the events of a real match and a search. The
# match is the ETpro one of the shared data where it is found (KRELLIX_SHARED_DATA, else
# ../shared/data), else the tests' own ET: Legacy one.
# Usage: tools/screenshot.sh [output.png [enlarged.png]]
#        (default: docs/screenshot.png and docs/screenshot-events.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")
enlarged=$(realpath -m "${2:-docs/screenshot-events.png}")
tools/setup.sh
for tool in xvfb-run:xvfb import:imagemagick xdotool:xdotool; do
    command -v "${tool%%:*}" >/dev/null || {
        sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
        DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${tool##*:}"
    }
done
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKRELLIX_BENCH=ON >/dev/null
cmake --build build/release -j"$(nproc)" --target krellix
shared=${KRELLIX_SHARED_DATA:-../shared/data}
match=tests/data/etl_adlernest_part.dm_84
search=map:adlernest
if [ -f "$shared/etpro_supply_part.dm_84" ]; then
    match=$shared/etpro_supply_part.dm_84
    search=map:supply
fi

sample=$(mktemp -d)
trap 'rm -rf "$sample"' EXIT
mkdir -p "$sample/program" "$sample/game/etpro/demos"
cp build/release/krellix "$sample/program/"
cp resources/lang/english.lng "$sample/program/language.lng"
printf '%s' "$sample/game" > "$sample/program/path.dat"
printf '#!/bin/sh\n' > "$sample/game/ET.exe" && chmod +x "$sample/game/ET.exe"
demos="$sample/game/etpro/demos"
mkdir -p "$demos/clan-wars/week1" "$demos/clan-wars/week2" "$demos/cups/summer-cup" "$demos/scrims"
touch "$demos/clan-wars/week1/"{supply-final,goldrush-round2}.dm_84 \
      "$demos/clan-wars/week2/radar-overtime.dm_84" \
      "$demos/cups/summer-cup/"{braundorf-semi,oasis-final}.dm_84 \
      "$demos/"{frag-movie-raw,best-of-2026}.dm_84 "$demos/old-tournament.dm_83"
echo "Great defence on the second stage" > "$demos/best-of-2026.dm_84.txt"
# The last demo of the list is a real match, for the events panel.
cp "$match" "$demos/team-match.dm_84"

xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    "$1/program/krellix" &
    pid=$!
    for _ in $(seq 50); do xdotool search --name "Krellix v" >/dev/null 2>&1 && break; sleep 0.1; done
    window=$(xdotool search --name "Krellix v" | head -n1)
    # Open the first folder and select a demo so the picture shows the tree at work.
    xdotool mousemove --window "$window" 230 35 click --repeat 2 --delay 120 1
    sleep 0.3
    xdotool mousemove --window "$window" 250 52 click --repeat 2 --delay 120 1
    sleep 0.3
    xdotool mousemove --window "$window" 270 68 click 1
    sleep 0.5
    import -window "$window" "$2"
    # Enlarged, the last demo selected: the panel below the tree shows its events, and the
    # search narrows the tree to the demos of its map.
    xdotool windowsize "$window" 1400 860
    sleep 0.5
    xdotool key --window "$window" End
    sleep 1.5
    xdotool key --window "$window" ctrl+f
    xdotool type --window "$window" "$4"
    sleep 1
    import -window "$window" "$3"
    kill "$pid"
' _ "$sample" "$out" "$enlarged" "$search"
echo "Saved $out and $enlarged"
