# Sourced by the scripts that play what Krellix writes in the real OpenArena client under Xvfb,
# so that the engine's own reader judges it. Nothing of a real install is used or changed: the
# game runs with a home path and a player's home of the caller's own.

# Installs OpenArena and Xvfb when missing.
openarena_ready() {
    local tool
    for tool in xvfb-run:xvfb /usr/games/openarena:openarena; do
        command -v "${tool%%:*}" >/dev/null || {
            local sudo_cmd=(); [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
            DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${tool##*:}"
        }
    done
}

# play_in_openarena HOME LOG DEMOS ARGS...: runs the client with HOME as its home path (and the
# player's home beside it), the console in LOG, off the desktop and as fast as it renders
# (timedemo), with ARGS last; until it quits, or until DEMOS demos have played to their end,
# when it is ended (a game back at its menu stays there); 300 s at most.
play_in_openarena() {
    local home=$1 log=$2 demos=$3
    shift 3
    mkdir -p "$home/player"
    HOME="$home/player" timeout 300 xvfb-run -a -s "-screen 0 640x480x24" sh -c '
        log=$1; demos=$2; shift 2
        "$@" >"$log" 2>&1 &
        game=$!
        while kill -0 "$game" 2>/dev/null &&
            [ "$(grep -cE "^[0-9]+ frames [0-9.]+ seconds" "$log")" -lt "$demos" ]; do
            sleep 0.2
        done
        sleep 1 # what the game does once the last demo ended reaches the log
        kill "$game" 2>/dev/null
        wait "$game" 2>/dev/null
        true' sh "$log" "$demos" /usr/games/openarena \
        +set fs_homepath "$home" +set r_mode 3 +set r_fullscreen 0 +set s_initsound 0 \
        +set com_ansiColor 0 +set developer 1 +set in_nograb 1 +set timedemo 1 "$@" || true
}

# The demos the log says were played to their end: the frame count the engine prints then.
played_demos() {
    grep -cE '^[0-9]+ frames [0-9.]+ seconds' "$1" || true
}

# The lines of the log that tell the engine could not read a message of a demo.
engine_errors() {
    grep -E 'ERROR|Com_Error|Delta from invalid|Delta frame too old|Delta parseEntitiesNum|CL_ParseServerMessage|Illegible server message|couldn.t exec _krx|couldn.t open' "$1" || true
}
