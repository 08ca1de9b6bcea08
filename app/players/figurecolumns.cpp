/*
 * Turns a player's figures into the values, cell texts and titles of a table's columns. A cell's
 * text is made from the same value its column sorts by.
 */
#include "app/players/figurecolumns.h"

#include <QLocale>

namespace krellix {

double figureValue(const players::PlayerFigures& figures, FigureColumn column)
{
    switch (column) {
    case FigureColumn::Demos:
        return figures.demos;
    case FigureColumn::Kills:
        return figures.kills;
    case FigureColumn::Deaths:
        return figures.deaths;
    case FigureColumn::KillsPerDeath:
        return figures.killsPerDeath();
    case FigureColumn::TeamKills:
        return figures.teamKills;
    case FigureColumn::Suicides:
        return figures.suicides;
    case FigureColumn::BestMultiKill:
        return figures.bestMultiKill;
    case FigureColumn::BestSpree:
        return figures.bestSpree;
    }
    return 0;
}

QVariant figureText(const players::PlayerFigures& figures, FigureColumn column)
{
    // The one figure with a fraction: 1.5 shows as 1.50, where the whole-number path below would
    // cut it to 1.
    if (column == FigureColumn::KillsPerDeath)
        return QLocale().toString(figures.killsPerDeath(), 'f', 2);
    return QLocale().toString(qint64(figureValue(figures, column)));
}

QStringList figureTitles(const HeldTexts& texts)
{
    // Titles are matched to columns by position alone, so a new FigureColumn needs its title at
    // the same place here.
    return {texts.itmDemos,     texts.itmKills,    texts.itmDeaths,        texts.itmKillsPerDeath,
            texts.itmTeamKills, texts.itmSuicides, texts.itmBestMultiKill, texts.itmBestSpree};
}

} // namespace krellix
