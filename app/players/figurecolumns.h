#pragma once

#include "core/players/playerrecord.h"
#include "lang/languagekeys.h"

#include <QStringList>
#include <QVariant>

namespace krellix {

// The columns of a player's figures, in the order every table of them shows them.
enum class FigureColumn
{
    Demos,
    Kills,
    Deaths,
    KillsPerDeath,
    TeamKills,
    Suicides,
    BestMultiKill,
    BestSpree,
};
constexpr int FigureColumns = int(FigureColumn::BestSpree) + 1;

// What a cell of figures shows: a number, kills per death with two decimals.
QVariant figureText(const players::PlayerFigures& figures, FigureColumn column);
// What it sorts by.
double figureValue(const players::PlayerFigures& figures, FigureColumn column);

// The figures' titles, in the columns' order.
QStringList figureTitles(const HeldTexts& texts);

} // namespace krellix
