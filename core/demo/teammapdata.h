#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

namespace krellix::demo {

// A team mate as this game's team map data tells them: the command map's coarse place, in
// whole units of the map (the server sends each axis in steps of 128), the way they face and
// whether they wait to be revived.
struct TeamMapPlayer
{
    int client = -1;
    int team = 0; // 1 Axis, 2 Allies: the list the server put them in
    int x = 0;
    int y = 0;
    int z = 0; // 0 unless the map has floors
    int yaw = 0;
    bool alive = true;

    bool operator==(const TeamMapPlayer&) const = default;
};

// The players in an `entnfo` command's words: "entnfo AXIS ALLIES" and as many entities, each
// its type, place ("x y", or "x y z" on a map with floors) and, but for constructions and
// markers, yaw and data. The mods number the types two ways (ET: Legacy adds one for a player
// carrying an objective), the place takes two or three numbers, and the original game sends
// its constructions without one: the reading is the layout that takes the words exactly.
// Nothing when the words are no such command, or no layout takes them.
std::optional<QList<TeamMapPlayer>> teamMapPlayers(const QList<QByteArray>& words);

} // namespace krellix::demo
