#pragma once

#include "app/events/eventtimeline.h"
#include "app/events/timelinelegend.h"
#include "core/demo/demoevents.h"

#include <optional>

namespace krellix {

// The words of the timeline's legend (%1 of ownKills and ownDeaths: the player).
struct TimelineWords
{
    QString axis, allies, kills, teamKills, announcements, ownKills, ownDeaths, highlights;
};

// How an event shows on the timeline: a kill as a short tick in its killer's team's colour
// (a death by the world or one's own hand in none), a team kill as a tall tick and an
// announcement as a flag, each in a colour of its own; chat not at all. When it is the
// `focus` player's own kill or death it also gets a mark of its own above the tick, which
// keeps its colour whoever is focused.
std::optional<EventTimeline::Mark> timelineMark(const demo::DemoEvent& event, int killerTeam,
                                                int focus);

// One entry for each look among the marks and, with `anyBand`, the highlights' bands, in a
// fixed order; `focusName` is whose own marks they are.
QList<TimelineLegend::Entry> timelineLegend(const QList<EventTimeline::Mark>& marks, bool anyBand,
                                            const QString& focusName, const TimelineWords& words);

} // namespace krellix
