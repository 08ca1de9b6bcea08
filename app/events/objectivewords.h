#pragma once

#include "core/demo/demoevents.h"

#include <QString>
#include <QStringList>

namespace krellix {

// The words in which the panel says what the game announced about an objective.
struct ObjectiveWords
{
    // One for each demo::ObjectiveAction after None, in its order: "Dynamite planted", "Dynamite
    // defused", "Constructed", ...
    QStringList actions;
    QString axis, allies;

    QString action(demo::ObjectiveAction action) const;
    // The team's name; empty for a team not known.
    QString team(int team) const;
};

// What the game announced.
struct Announced
{
    demo::ObjectiveAction action = demo::ObjectiveAction::None;
    QString playerName; // colour codes kept, as the texts
    int team = 0;
    QString target;
    QString text;

    // Whether its own words say it all: a map's print names the deed and the team that did it,
    // and is shown alone; the game's popups name the objective, and are told in the panel's
    // words instead.
    bool toldByItsText() const { return target.isEmpty() && !text.isEmpty(); }
};

// An announcement in the few words of a line, each said once: what happened, the player it
// names if any, the team and the objective; or the map's own words alone.
QStringList announcementParts(const Announced& announced, const ObjectiveWords& words);

} // namespace krellix
