#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace krellix {

struct HeldTexts;

// The words in which the panel names the game's teams and its players.
struct TeamWords
{
    static TeamWords of(const HeldTexts& texts);

    QString axis, allies; // this game's teams
    QString red, blue;    // the other games'
    QString spectators;
    QString nameless; // %1: the client number of a player whose name the recording never carried

    // The team's name as the game of `protocol` calls it; empty for the players of no team.
    QString team(int protocol, int team) const;
    // The player's name without colour codes, or for a nameless one the client's ("client 3").
    QString player(const QString& name, int clientNumber) const;
};

// The colour of a team's names over `background`: red for team 1 (the Axis, the red team) and
// blue for team 2 (the Allies, the blue team), light over a dark background and deep over a
// light one; none (invalid) for the spectators and the players of no team, whose names keep the
// palette's colour.
QColor teamColour(int team, const QColor& background);

// The mark beside the recording player's name wherever the panel shows it: a record button.
QIcon recorderMark();

} // namespace krellix
