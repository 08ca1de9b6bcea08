#pragma once

#include "core/demo/demoevents.h"

#include <QList>
#include <QString>

namespace krellix::demo {

// One player's line of a recording's scoreboard.
struct ScoreLine
{
    int clientNumber = -1;
    QString name; // colour codes kept
    int team = 0;
    int kills = 0;
    int deaths = 0;
    int teamKills = 0;
    int suicides = 0;  // deaths by their own hand or the world's
    int bestSpree = 0; // the most kills without dying or killing a team mate

    bool operator==(const ScoreLine&) const = default;
};

// Every player of the recording, by client number.
QList<ScoreLine> scoreboard(const DemoEvents& events);

} // namespace krellix::demo
