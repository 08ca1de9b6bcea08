#pragma once

#include "core/demo/demoevents.h"

#include <QList>
#include <QString>

namespace krellix::demo {

enum class HighlightKind
{
    MultiKill, // at least MultiKillCount kills, each within MultiKillGapMs of the one before
    Spree,     // at least SpreeCount kills without dying or killing a team mate in between
};

constexpr int MultiKillCount = 3;
constexpr qint32 MultiKillGapMs = 3000;
constexpr int SpreeCount = 5;

// A moment worth watching: a player's kills in a row.
struct Highlight
{
    HighlightKind kind = HighlightKind::MultiKill;
    int player = -1;    // client number
    QString playerName; // colour codes kept
    int team = 0;
    qint32 startServerTime = 0; // of its first and last event
    qint32 endServerTime = 0;
    QList<int> events; // indexes into the recording's events

    int kills() const { return int(events.size()); }
    bool operator==(const Highlight&) const = default;
};

// The multi-kills and sprees of a recording, by their first event; the recording player's come
// first where `recorderFirst` is set.
QList<Highlight> findHighlights(const DemoEvents& events, bool recorderFirst = false);

} // namespace krellix::demo
