#pragma once

#include <QStringList>

namespace krellix::players {

// Which moments of the library a list holds: those of the kinds asked, of the players and the
// weapons named. A moment of any kind asked is listed.
struct MomentFilter
{
    int multiKillsFrom = 0; // multi-kills of at least this many kills; 0 when not asked
    int spreesFrom = 0;
    bool dynamite = false;   // dynamite planted or defused
    bool objectives = false; // whatever happened to an objective
    // Texts without colour codes, case folded: the player's name must hold every one of
    // `players`, and the weapons of a multi-kill's or a spree's kills every one of `weapons`
    // (which leave objectives as they are).
    QStringList players;
    QStringList weapons;

    bool asksAny() const { return multiKillsFrom > 0 || spreesFrom > 0 || dynamite || objectives; }
};

} // namespace krellix::players
