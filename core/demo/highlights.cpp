#include "core/demo/highlights.h"

#include "core/demo/killruns.h"

namespace krellix::demo {

namespace {

void addRuns(const DemoEvents& events, const QList<KillRun>& runs, HighlightKind kind, int least,
             QList<Highlight>& highlights)
{
    for (const KillRun& run : runs) {
        if (run.events.size() < least)
            continue;
        Highlight highlight;
        highlight.kind = kind;
        highlight.player = run.player;
        highlight.playerName = events.events[run.events.first()].killerName;
        highlight.startServerTime = events.events[run.events.first()].serverTime;
        highlight.endServerTime = events.events[run.events.last()].serverTime;
        highlight.events = run.events;
        for (const PlayerTally& player : events.players) {
            if (player.clientNumber == run.player)
                highlight.team = player.team;
        }
        highlights.append(highlight);
    }
}

} // namespace

QList<Highlight> findHighlights(const DemoEvents& events, bool recorderFirst)
{
    QList<Highlight> highlights;
    addRuns(events, bursts(events, MultiKillGapMs), HighlightKind::MultiKill, MultiKillCount,
            highlights);
    addRuns(events, sprees(events), HighlightKind::Spree, SpreeCount, highlights);
    const int recorder = recorderFirst ? events.recordingClient : -1;
    std::stable_sort(highlights.begin(), highlights.end(),
                     [recorder](const Highlight& a, const Highlight& b) {
                         const bool aMine = a.player == recorder, bMine = b.player == recorder;
                         if (aMine != bMine)
                             return aMine;
                         return a.events.first() < b.events.first();
                     });
    return highlights;
}

} // namespace krellix::demo
