#pragma once

#include "app/events/teams.h"

#include <QColor>

namespace krellix::timelinecolour {

// The timeline's colours, one meaning each whoever is chosen. A kill takes its killer's team's
// colour; the chosen player's own moments have marks of their own, never a colour of another.
// The strip is light: the teams' deep colours, as the names show them over a light list.
inline const QColor Axis = teamColour(1, Qt::white);
inline const QColor Allies = teamColour(2, Qt::white);
inline const QColor NoTeam(0x88, 0x88, 0x88); // free-for-all, the world, one's own hand
inline const QColor TeamKill(0xc0, 0x30, 0xc0);
inline const QColor Announcement(0x10, 0x90, 0x90);
inline const QColor OwnKill(0x2e, 0xa0, 0x43);
inline const QColor OwnDeath(0xf0, 0x78, 0x00);
inline const QColor Highlight(0xe0, 0xb0, 0x20);

// The game's team colours: Axis (or red) 1, Allies (or blue) 2, none for anything else.
inline QColor team(int team)
{
    return team == 1 ? Axis : team == 2 ? Allies : NoTeam;
}

} // namespace krellix::timelinecolour
