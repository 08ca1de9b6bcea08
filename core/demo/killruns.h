#pragma once

#include "core/demo/demoevents.h"

#include <QList>

namespace krellix::demo {

// A player's kills of other players in a row: their events' indexes in the recording.
struct KillRun
{
    int player = -1;
    QList<int> events;
};

// Each player's kills of the other team's players, split where the player died (killed,
// killed themselves or killed by the world) or killed a team mate: the game's sprees, every
// one of them, however short.
QList<KillRun> sprees(const DemoEvents& events);

// Each player's kills of the other team's players, split where more than `gapMs` passed after
// the kill before: bursts of kills, every one of them, however short.
QList<KillRun> bursts(const DemoEvents& events, qint32 gapMs);

} // namespace krellix::demo
