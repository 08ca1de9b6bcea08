#pragma once

#include "core/maps/mapframe.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace krellix::maps {

// A map's command map as the game finds it: its pictures, one a floor, and where they lie on the
// map; or, when there is none, why, in a word the overview shows over its plain grid.
struct MapPicture
{
    QString map;
    QString pk3; // the file that holds the map's BSP; empty when none was found
    std::optional<MapFrame> frame;
    QList<QImage> floors; // from the lowest; empty when there is no command map
    QString missing;      // why there is no command map; empty when there is

    bool found() const { return !floors.isEmpty() && frame.has_value(); }
};

// The pk3 files of the game folders `folders`, in the order the game searches them: the
// folders as given (the first searched first: the home path's before the game's, the mod's
// before etmain), and in each the pk3s from the last name to the first, as the game puts each
// one it adds in front of those before.
QStringList pk3SearchOrder(const QStringList& folders);

// Finds map `map`'s BSP in the first pk3 that holds it, its frame on the worldspawn entity, and
// its command map pictures (levelshots/<map>_cc.tga or .jpg; levelshots/<map>_<floor>_cc on a
// map with floors) in the first pk3 that holds each.
MapPicture findMapPicture(const QString& map, const QStringList& folders);

} // namespace krellix::maps
