#pragma once

#include "core/store/libraryindex.h"

namespace krellix::bench {

constexpr int IndexedPlayers = 12;
constexpr int IndexedKillsPerDemo = 200;

// One demo of a synthetic library as the index holds it: twelve players from a pool of 2,000
// names, one of eight maps, one of a hundred servers, 200 kills with weapons of the game, and
// four announcements of objectives after them.
store::IndexedDemo indexedDemoNumber(int demo);

} // namespace krellix::bench
