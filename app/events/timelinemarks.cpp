/*
 * Decides how an event looks on the timeline and which of those looks the legend explains.
 * timelineMark gives a mark its colour, symbol and own mark; timelineLegend searches the finished
 * marks for the same combinations, so a look changed in one has to be changed in the other.
 */
#include "app/events/timelinemarks.h"

#include "app/events/timelinecolours.h"

#include <algorithm>

namespace krellix {

using Symbol = EventTimeline::Symbol;

std::optional<EventTimeline::Mark> timelineMark(const demo::DemoEvent& event, int killerTeam,
                                                int focus)
{
    EventTimeline::Mark mark;
    mark.at = event.serverTime;
    switch (event.kind) {
    case demo::DemoEventKind::Kill:
        mark.colour = timelinecolour::team(killerTeam);
        break;
    case demo::DemoEventKind::Suicide:
        mark.colour = timelinecolour::NoTeam;
        break;
    case demo::DemoEventKind::TeamKill:
        mark.colour = timelinecolour::TeamKill;
        mark.symbol = Symbol::TallTick;
        break;
    case demo::DemoEventKind::Announcement:
        mark.colour = timelinecolour::Announcement;
        mark.symbol = Symbol::Flag;
        // Returns before the focus check, so an announcement never carries an own mark.
        return mark;
    case demo::DemoEventKind::Chat:
    case demo::DemoEventKind::TeamChat:
        return std::nullopt;
    }
    // The victim is compared first, so a player who is both killer and victim gets OwnDeath. A
    // negative `focus` matches nobody, even where an event holds the same negative number.
    if (focus >= 0 && event.victim == focus)
        mark.own = Symbol::OwnDeath;
    else if (focus >= 0 && event.killer == focus)
        mark.own = Symbol::OwnKill;
    return mark;
}

QList<TimelineLegend::Entry> timelineLegend(const QList<EventTimeline::Mark>& marks, bool anyBand,
                                            const QString& focusName, const TimelineWords& words)
{
    const TimelineLegend::Entry entries[] = {
        {timelinecolour::Axis, Symbol::Tick, words.axis},
        {timelinecolour::Allies, Symbol::Tick, words.allies},
        {timelinecolour::NoTeam, Symbol::Tick, words.kills},
        {timelinecolour::TeamKill, Symbol::TallTick, words.teamKills},
        {timelinecolour::Announcement, Symbol::Flag, words.announcements},
        {timelinecolour::OwnKill, Symbol::OwnKill, words.ownKills.arg(focusName)},
        {timelinecolour::OwnDeath, Symbol::OwnDeath, words.ownDeaths.arg(focusName)},
    };
    QList<TimelineLegend::Entry> legend;
    for (const TimelineLegend::Entry& entry : entries) {
        // Own marks are told by `mark.own` alone; the rest need symbol and colour, since three
        // entries share the plain tick. One kill by the focus player can so bring in two entries:
        // its tick and OwnKill.
        const bool own = entry.symbol == Symbol::OwnKill || entry.symbol == Symbol::OwnDeath;
        if (std::any_of(marks.begin(), marks.end(), [&](const EventTimeline::Mark& mark) {
                return own ? mark.own == entry.symbol
                           : mark.symbol == entry.symbol && mark.colour == entry.colour;
            }))
            legend.append(entry);
    }
    if (anyBand)
        legend.append({timelinecolour::Highlight, Symbol::Band, words.highlights});
    return legend;
}

} // namespace krellix
