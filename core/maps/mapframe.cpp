/*
 * Reads a map's picture frame from its worldspawn, and places positions and heights in it.
 */
#include "core/maps/mapframe.h"

namespace krellix::maps {

QPointF MapFrame::toPicture(double x, double y) const
{
    // Corners from mapFrameOf differ in x and in y, so neither divisor is 0. The y axis may run
    // downwards: from 1000 to -1000, y 500 gives -500 / -2000 = 0.25.
    return {(x - mins.x()) / (maxs.x() - mins.x()), (y - mins.y()) / (maxs.y() - mins.y())};
}

int MapFrame::floorOf(int z) const
{
    for (int floor = 0; floor < ceilings.size(); ++floor) {
        if (z <= ceilings[floor])
            return floor;
    }
    return 0;
}

std::optional<MapFrame> mapFrameOf(const MapEntity& worldspawn)
{
    const auto mins = numbersOf<2>(worldspawn.value("mapcoordsmins"));
    const auto maxs = numbersOf<2>(worldspawn.value("mapcoordsmaxs"));
    if (!mins || !maxs || (*mins)[0] == (*maxs)[0] || (*mins)[1] == (*maxs)[1])
        return std::nullopt;
    MapFrame frame{{(*mins)[0], (*mins)[1]}, {(*maxs)[0], (*maxs)[1]}, {}};
    const int floors = worldspawn.value("cclayers").toInt();
    // A ceiling that is missing or no number counts as 0.
    for (int floor = 0; floor < floors && floor < 16; ++floor)
        frame.ceilings.append(worldspawn.value("cclayerceil" + QByteArray::number(floor)).toInt());
    return frame;
}

} // namespace krellix::maps
