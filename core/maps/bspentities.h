#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace krellix::maps {

// The entity lump of a map's BSP file, the text the game spawns the map's entities from:
// "IBSP", a version (46 for the other games of the family, 47 for this one), then the lumps'
// offsets and lengths, the entities first. Nothing for a file of another kind or version, or one
// cut short before the lump's end.
std::optional<QByteArray> bspEntityLump(QByteArrayView bsp);

} // namespace krellix::maps
