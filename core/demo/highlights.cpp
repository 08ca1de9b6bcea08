/*
 * Gathers the highlights in three passes over the same events: multi-kills and sprees from the
 * runs that killruns finds, then objectives from the announcements. The passes append to one list,
 * which is sorted at the end, so the same kills can appear both in a multi-kill and in a spree.
 */
#include "core/demo/highlights.h"

#include "core/demo/killruns.h"

namespace krellix::demo {

namespace {

void addRuns(const DemoEvents& events, const QList<KillRun>& runs, HighlightKind kind, int least,
             QList<Highlight>& highlights)
{
    for (const KillRun& run : runs) {
        // Runs come in every length, so the short ones are dropped here. With a least count of 3,
        // a run of two kills gives no highlight.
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

// Team 0 means unknown and matches either side. The gap is counted from the last announcement
// joined, not the first: announcements at 1000, 2500 and 4000 ms chain into one highlight at a gap
// of 2000.
bool sameDeed(const Highlight& highlight, const DemoEvent& event)
{
    return highlight.objective == event.objective &&
           (highlight.team == event.team || highlight.team == 0 || event.team == 0) &&
           qint64(event.serverTime) - highlight.endServerTime <= ObjectiveGapMs;
}

void addObjectives(const DemoEvents& events, QList<Highlight>& highlights)
{
    // An index rather than a pointer, since appending may move the list's elements. Another deed
    // in between replaces it, so a later repeat of the earlier deed starts a new highlight.
    qsizetype open = -1; // the highlight that a next announcement may join
    for (int i = 0; i < events.events.size(); ++i) {
        const DemoEvent& event = events.events[i];
        if (event.kind != DemoEventKind::Announcement)
            continue;
        if (open < 0 || !sameDeed(highlights[open], event)) {
            Highlight highlight;
            highlight.kind = HighlightKind::Objective;
            highlight.objective = event.objective;
            highlight.startServerTime = event.serverTime;
            highlight.text = event.text;
            open = highlights.size();
            highlights.append(highlight);
        }
        Highlight& joined = highlights[open];
        joined.endServerTime = event.serverTime;
        joined.events.append(i);
        // Team, player and target are each filled by the first announcement that knows them, so a
        // later one can complete what an earlier one left open.
        if (joined.team == 0)
            joined.team = event.team;
        if (joined.player < 0 && event.killer >= 0) {
            joined.player = event.killer;
            joined.playerName = event.killerName;
        }
        if (joined.target.isEmpty())
            joined.target = event.target;
    }
}

} // namespace

QList<Highlight> findHighlights(const DemoEvents& events, bool recorderFirst)
{
    QList<Highlight> highlights;
    addRuns(events, bursts(events, MultiKillGapMs), HighlightKind::MultiKill, MultiKillCount,
            highlights);
    addRuns(events, sprees(events), HighlightKind::Spree, SpreeCount, highlights);
    addObjectives(events, highlights);
    const int recorder = recorderFirst ? events.recordingClient : -1;
    // Stable, so a multi-kill and a spree that begin with the same kill keep the order in which
    // they were added.
    std::stable_sort(highlights.begin(), highlights.end(),
                     [recorder](const Highlight& a, const Highlight& b) {
                         // Nobody's moments (the game's own announcements) are nobody's first.
                         const bool aMine = recorder >= 0 && a.player == recorder;
                         const bool bMine = recorder >= 0 && b.player == recorder;
                         if (aMine != bMine)
                             return aMine;
                         return a.events.first() < b.events.first();
                     });
    return highlights;
}

} // namespace krellix::demo
