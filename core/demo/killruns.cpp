/*
 * Splits the kills into runs per player. One shared walk keeps a run open for each killer, and
 * sprees and bursts differ only in the test that tells it when to close one. Runs overlap freely
 * between players.
 */
#include "core/demo/killruns.h"

#include <QHash>

namespace krellix::demo {

namespace {

// Walks the kills in order, each player's run open until `ends` says the event ends it.
template <typename Ends> QList<KillRun> runs(const DemoEvents& events, Ends ends)
{
    QList<KillRun> finished;
    QHash<int, KillRun> open;
    const auto close = [&](int player) {
        const auto run = open.constFind(player);
        if (run == open.constEnd())
            return;
        finished.append(*run);
        open.erase(run);
    };
    for (int i = 0; i < events.events.size(); ++i) {
        const DemoEvent& event = events.events[i];
        if (!isKill(event))
            continue;
        // The test comes before the kill is added, so a run's last event is still the kill before.
        // When killer and victim are the same player, the second pass finds the run already
        // closed.
        for (const int player : {event.killer, event.victim}) {
            if (player >= 0 && open.contains(player) && ends(open[player], event, player))
                close(player);
        }
        if (event.kind == DemoEventKind::Kill) {
            KillRun& run = open[event.killer];
            run.player = event.killer;
            run.events.append(i);
        }
    }
    for (const KillRun& run : std::as_const(open))
        finished.append(run);
    // Runs were added as they closed, and the rest in hash order. Each has at least one event, so
    // the first index can be read.
    std::sort(finished.begin(), finished.end(),
              [](const KillRun& a, const KillRun& b) { return a.events[0] < b.events[0]; });
    return finished;
}

} // namespace

QList<KillRun> sprees(const DemoEvents& events)
{
    return runs(events, [](const KillRun&, const DemoEvent& event, int player) {
        return event.victim == player || event.kind == DemoEventKind::TeamKill;
    });
}

QList<KillRun> bursts(const DemoEvents& events, qint32 gapMs)
{
    return runs(events, [&](const KillRun& run, const DemoEvent& event, int player) {
        if (event.kind != DemoEventKind::Kill || event.killer != player)
            return false;
        // With a gap of 3000, kills at 1000 and 4000 ms stay together, and one at 7001 starts a
        // new run.
        const DemoEvent& last = events.events[run.events.last()];
        return qint64(event.serverTime) - last.serverTime > gapMs;
    });
}

} // namespace krellix::demo
