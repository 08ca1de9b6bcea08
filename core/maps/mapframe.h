#pragma once

#include "core/maps/mapentities.h"

#include <QList>
#include <QPointF>

#include <optional>

namespace krellix::maps {

// Where a map's command map pictures lie on the map, as its worldspawn entity gives them:
// `mapcoordsmins` the picture's top-left corner, `mapcoordsmaxs` its bottom-right (each "x y"),
// and on a map with floors `cclayers` pictures, floor i from the one below up to
// `cclayerceil<i>`.
struct MapFrame
{
    QPointF mins;        // the map's place at the picture's top-left
    QPointF maxs;        // at its bottom-right
    QList<int> ceilings; // of each floor, from the lowest; empty on a map of one

    // The picture's place of the map's (x, y), each from 0 to 1 across it from its top-left;
    // outside the picture below 0 or above 1.
    QPointF toPicture(double x, double y) const;
    // The floor a height lies on, as the game picks its picture: the first whose ceiling is not
    // below it, the lowest when it is above them all.
    int floorOf(int z) const;
};

// The frame the worldspawn names; nothing when it lacks either corner, or they span no width
// or height (the game then has no command map).
std::optional<MapFrame> mapFrameOf(const MapEntity& worldspawn);

} // namespace krellix::maps
