#pragma once

#include "core/demo/demoevents.h"

#include <QList>
#include <QString>

namespace krellix::demo {

enum class HighlightKind
{
    MultiKill, // at least MultiKillCount kills, each within MultiKillGapMs of the one before
    Spree,     // at least SpreeCount kills without dying or killing a team mate in between
    Objective, // what the game announced about an objective: dynamite planted, a gate destroyed
};

constexpr int MultiKillCount = 3;
constexpr qint32 MultiKillGapMs = 3000;
constexpr int SpreeCount = 5;
// The game and the map's script may both announce the same deed: announcements of the same
// deed by the same team this close make one highlight.
constexpr qint32 ObjectiveGapMs = 2000;

// A moment worth watching: a player's kills in a row, or what happened to an objective.
struct Highlight
{
    HighlightKind kind = HighlightKind::MultiKill;
    // Client number; for an objective the player an announcement names, else -1 (the game's
    // own popups name nobody).
    int player = -1;
    QString playerName;         // colour codes kept
    int team = 0;               // an objective's: the team that did it, 0 when not known
    qint32 startServerTime = 0; // of its first and last event
    qint32 endServerTime = 0;
    QList<int> events; // indexes into the recording's events: kills, or announcements
    // Objectives only: what happened, to what (where the game names it) and the first
    // announcement's text, colour codes kept.
    ObjectiveAction objective = ObjectiveAction::None;
    QString target;
    QString text;

    int kills() const { return kind == HighlightKind::Objective ? 0 : int(events.size()); }
    bool operator==(const Highlight&) const = default;
};

// The multi-kills, sprees and objectives of a recording, by their first event; the recording
// player's come first where `recorderFirst` is set.
QList<Highlight> findHighlights(const DemoEvents& events, bool recorderFirst = false);

} // namespace krellix::demo
