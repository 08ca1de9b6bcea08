#pragma once

#include "core/players/momentfilter.h"
#include "core/search/searchquery.h"

namespace krellix::search {

// The moments a search's words ask for: its highlight words (multikill, spree, dynamite,
// objective) give the kinds, its player: and kills: words the players, its weapon: words the
// weapons; weapon: words alone ask for the multi-kills and sprees made with them.
players::MomentFilter momentFilterOf(const SearchQuery& query);

} // namespace krellix::search
