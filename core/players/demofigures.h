#pragma once

#include "core/demo/demoevents.h"
#include "core/demo/scoreboard.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace krellix::players {

// So many kills of one kind: with one of a demo's weapons, or of one of its players.
struct KillCount
{
    int of = -1; // the weapon's or the player's index in the demo's figures
    int kills = 0;

    bool operator==(const KillCount&) const = default;
};

// One player's figures in one demo: their line of its scoreboard, their quickest kills in a row,
// and with what and whom they killed. Only kills of other teams' players count there, as they
// do for the scoreboard's kills, so that the weapons' kills and the victims' add up to them.
struct PlayerLine
{
    demo::ScoreLine score;
    int bestMultiKill = 0;    // the most kills each within MultiKillGapMs of the one before
    QList<KillCount> weapons; // by index into the demo's weapons, in that order
    QList<KillCount> victims; // by index into the demo's lines, in that order

    bool operator==(const PlayerLine&) const = default;
};

enum class MomentKind
{
    MultiKill,
    Spree,
    Objective,
};

// A highlight of a demo as the library keeps it: who, what, and when.
struct Moment
{
    MomentKind kind = MomentKind::MultiKill;
    int line = -1; // the player's line; -1 for an objective that names nobody
    int kills = 0; // multi-kills and sprees
    qint32 startServerTime = 0;
    qint32 endServerTime = 0;
    // Objectives: what happened, the team that did it (0 not known) and to what.
    demo::ObjectiveAction objective = demo::ObjectiveAction::None;
    int team = 0;
    QString target;
    QList<int>
        weapons; // multi-kills and sprees: the weapons of their kills, each index once, in order

    bool operator==(const Moment&) const = default;
};

// What a demo tells of its players: each one's figures and every highlight.
struct DemoFigures
{
    QStringList weapons;     // the means of the kills, each once, in the order first used
    QList<PlayerLine> lines; // the scoreboard's, by client number
    QList<Moment> moments;   // by their first event

    bool operator==(const DemoFigures&) const = default;
};

DemoFigures demoFiguresOf(const demo::DemoEvents& events);

} // namespace krellix::players
