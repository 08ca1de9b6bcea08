#include "core/demo/teammapdata.h"

#include <array>

namespace krellix::demo {

namespace {

// How the entity types of one mod's team map data are numbered and what follows each.
struct Layout
{
    int players;       // types below are players: a player, one waiting to be revived, ...
    int revive;        // the player waiting to be revived
    int disguised;     // an enemy in disguise: not a team mate
    bool placedAlways; // false: constructions, destructibles and markers come without a place
    std::array<int, 4> shortTypes; // types without yaw; -1 for none
    std::array<int, 2> tanks;      // types with a place and data only, where placedAlways is false
};

// The original game (and the mods that keep its numbers) and ET: Legacy.
constexpr std::array<Layout, 2> Layouts = {{
    {3, 1, 2, false, {3, 4, 5, 9}, {7, 8}},
    {4, 1, 2, true, {4, 5, 6, 10}, {8, 9}},
}};

bool contains(const auto& types, int type)
{
    for (const int t : types) {
        if (t == type)
            return true;
    }
    return false;
}

std::optional<QList<TeamMapPlayer>> read(const QList<QByteArray>& words, const Layout& layout,
                                         int axes, int axis, int allies)
{
    QList<TeamMapPlayer> players;
    qsizetype at = 3;
    const auto number = [&words, &at](int& value) {
        if (at >= words.size())
            return false;
        bool ok = false;
        value = words[at++].toInt(&ok);
        return ok;
    };
    for (int entity = 0; entity < axis + allies; ++entity) {
        int type = 0;
        if (!number(type))
            return std::nullopt;
        const bool shortType = contains(layout.shortTypes, type);
        const bool placed = layout.placedAlways || !shortType;
        std::array<int, 3> place{};
        if (placed) {
            for (int i = 0; i < axes; ++i) {
                if (!number(place[i]))
                    return std::nullopt;
            }
        }
        int yaw = 0;
        const bool tank = !layout.placedAlways && contains(layout.tanks, type);
        if (!shortType && !tank && !number(yaw))
            return std::nullopt;
        int data = 0;
        if (!number(data))
            return std::nullopt;
        if (type < layout.players && type != layout.disguised && data >= 0 && data < 64)
            players.append({.client = data,
                            .team = entity < axis ? 1 : 2,
                            .x = place[0] * 128,
                            .y = place[1] * 128,
                            .z = place[2] * 128,
                            .yaw = yaw,
                            .alive = type != layout.revive});
    }
    if (at != words.size())
        return std::nullopt;
    return players;
}

} // namespace

std::optional<QList<TeamMapPlayer>> teamMapPlayers(const QList<QByteArray>& words)
{
    if (words.size() < 3 || words[0] != "entnfo")
        return std::nullopt;
    bool axisOk = false;
    bool alliesOk = false;
    const int axis = words[1].toInt(&axisOk);
    const int allies = words[2].toInt(&alliesOk);
    if (!axisOk || !alliesOk || axis < 0 || allies < 0 || axis + allies > 1024)
        return std::nullopt;
    for (const Layout& layout : Layouts) {
        for (const int axes : {2, 3}) {
            if (auto players = read(words, layout, axes, axis, allies))
                return players;
        }
    }
    return std::nullopt;
}

} // namespace krellix::demo
