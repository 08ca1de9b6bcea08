/*
 * Counts suicides and finds longest sprees by client number, then joins them to the tallies in
 * `events.players`, whose order the lines keep.
 */
#include "core/demo/scoreboard.h"

#include "core/demo/killruns.h"

#include <QHash>

namespace krellix::demo {

QList<ScoreLine> scoreboard(const DemoEvents& events)
{
    QHash<int, int> suicides;
    for (const DemoEvent& event : events.events) {
        if (event.kind == DemoEventKind::Suicide)
            ++suicides[event.victim];
    }
    QHash<int, int> bestSpree;
    // Runs of 3, 5 and 4 by one player leave 5.
    for (const KillRun& run : sprees(events))
        bestSpree[run.player] = qMax(bestSpree.value(run.player), int(run.events.size()));

    QList<ScoreLine> lines;
    for (const PlayerTally& player : events.players) {
        // A player missing from either hash gets 0.
        lines.append({player.clientNumber, player.name, player.team, player.kills, player.deaths,
                      player.teamKills, suicides.value(player.clientNumber),
                      bestSpree.value(player.clientNumber)});
    }
    return lines;
}

} // namespace krellix::demo
