/*
 * Turns the terms of a parsed query into the filter by which the library's moments are picked. One
 * pass over the terms gathers the kinds, players and weapons; a last step supplies kinds when
 * weapons alone were given. Terms that leave the filter as it is have already done their part in
 * choosing the demos.
 */
#include "core/search/momentquery.h"

#include "core/demo/highlights.h"

#include <algorithm>

namespace krellix::search {

players::MomentFilter momentFilterOf(const SearchQuery& query)
{
    players::MomentFilter filter;
    for (const SearchTerm& term : query.terms) {
        switch (term.kind) {
        // Every term has to hold, so the highest count wins: multikill:5 multikill:6 asks for 6.
        case SearchTerm::Kind::MultiKill:
            filter.multiKillsFrom = std::max(filter.multiKillsFrom, int(term.value));
            break;
        case SearchTerm::Kind::Spree:
            filter.spreesFrom = std::max(filter.spreesFrom, int(term.value));
            break;
        case SearchTerm::Kind::Dynamite:
            filter.dynamite = true;
            break;
        case SearchTerm::Kind::Objective:
            filter.objectives = true;
            break;
        case SearchTerm::Kind::Text:
            // Words for maps, servers, mods, victims and those without a key add nothing here.
            if (term.field == SearchField::Player || term.field == SearchField::Killer)
                filter.players.append(term.text);
            else if (term.field == SearchField::Weapon)
                filter.weapons.append(term.text);
            break;
        case SearchTerm::Kind::TeamKill:
        case SearchTerm::Kind::Length:
        case SearchTerm::Kind::RecordedAfter:
        case SearchTerm::Kind::RecordedBefore:
            break; // they narrow the demos, not their moments
        }
    }
    // This has to wait for the end of the loop, as a kind may be typed after the weapon. The least
    // counts that make a highlight let in every multi-kill and spree.
    if (!filter.asksAny() && !filter.weapons.isEmpty()) {
        filter.multiKillsFrom = demo::MultiKillCount;
        filter.spreesFrom = demo::SpreeCount;
    }
    return filter;
}

} // namespace krellix::search
