/*
 * Boils a demo's events down to figures by player, the weapons used and the highlights as moments.
 * The scoreboard comes first, since its lines give each client number the index that victims,
 * bursts and moments refer to. The walk over the kills then numbers the weapons, which the moments
 * look up.
 */
#include "core/players/demofigures.h"

#include "core/demo/highlights.h"
#include "core/demo/killruns.h"

#include <QHash>

#include <algorithm>

namespace krellix::players {

namespace {

// Adds a kill to the count of `of`, the counts kept in the order of their indexes.
void count(QList<KillCount>& counts, int of)
{
    // The lower bound is either the entry for `of` or the place where a new one belongs, so the
    // list stays in order without sorting.
    const auto at = std::lower_bound(counts.begin(), counts.end(), of,
                                     [](const KillCount& c, int index) { return c.of < index; });
    if (at != counts.end() && at->of == of)
        ++at->kills;
    else
        counts.insert(at, KillCount{of, 1});
}

MomentKind momentKindOf(demo::HighlightKind kind)
{
    // Without a default label the compiler can warn of a kind not handled here.
    switch (kind) {
    case demo::HighlightKind::MultiKill:
        return MomentKind::MultiKill;
    case demo::HighlightKind::Spree:
        return MomentKind::Spree;
    case demo::HighlightKind::Objective:
        break;
    }
    return MomentKind::Objective;
}

} // namespace

DemoFigures demoFiguresOf(const demo::DemoEvents& events)
{
    DemoFigures figures;
    QHash<int, int> lineOf; // by client number
    for (const demo::ScoreLine& score : demo::scoreboard(events)) {
        lineOf.insert(score.clientNumber, int(figures.lines.size()));
        figures.lines.append({score, 0, {}, {}});
    }
    QHash<QString, int> weaponOf;
    for (const demo::DemoEvent& event : events.events) {
        if (!isKill(event))
            continue;
        // The weapon gets its index before the tests below, so the list can also hold weapons that
        // no line counts.
        auto weapon = weaponOf.find(event.means);
        if (weapon == weaponOf.end()) {
            weapon = weaponOf.insert(event.means, int(figures.weapons.size()));
            figures.weapons.append(event.means);
        }
        const int index = *weapon;
        const auto killer = lineOf.constFind(event.killer);
        const auto victim = lineOf.constFind(event.victim);
        if (event.kind != demo::DemoEventKind::Kill || killer == lineOf.cend() ||
            victim == lineOf.cend())
            continue;
        // Each kill that gets here adds one to a weapon and one to a victim of the same line,
        // which keeps the two sums equal.
        PlayerLine& line = figures.lines[*killer];
        count(line.weapons, index);
        count(line.victims, *victim);
    }
    for (const demo::KillRun& burst : demo::bursts(events, demo::MultiKillGapMs)) {
        // A burst by a client without a scoreboard line is left out.
        if (const auto line = lineOf.constFind(burst.player); line != lineOf.cend()) {
            int& best = figures.lines[*line].bestMultiKill;
            best = std::max(best, int(burst.events.size()));
        }
    }
    for (const demo::Highlight& highlight : demo::findHighlights(events)) {
        Moment moment;
        moment.kind = momentKindOf(highlight.kind);
        moment.line = lineOf.value(highlight.player, -1);
        moment.kills = highlight.kills();
        moment.startServerTime = highlight.startServerTime;
        moment.endServerTime = highlight.endServerTime;
        if (moment.kind == MomentKind::Objective) {
            moment.objective = highlight.objective;
            moment.team = highlight.team;
            moment.target = highlight.target;
        } else {
            for (const int event : highlight.events) {
                const int weapon = weaponOf.value(events.events[event].means);
                if (!moment.weapons.contains(weapon))
                    moment.weapons.append(weapon);
            }
            // By index, not by use: kills with weapons 2, 0 and 2 are kept as 0, 2.
            std::sort(moment.weapons.begin(), moment.weapons.end());
        }
        figures.moments.append(moment);
    }
    return figures;
}

} // namespace krellix::players
