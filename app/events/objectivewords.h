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

// What the game announced in the few words of a line: what happened, the player it names if
// any, the team, then the objective's name or, when the game names none, the announcement's
// text.
struct Announced
{
    demo::ObjectiveAction action = demo::ObjectiveAction::None;
    QString playerName; // colour codes kept, as the texts
    int team = 0;
    QString target;
    QString text;
};
QStringList announcementParts(const Announced& announced, const ObjectiveWords& words);

} // namespace krellix
