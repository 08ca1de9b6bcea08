#pragma once

#include "core/demo/demomessage.h"
#include "core/demo/demoprotocol.h"
#include "core/demo/serverpart.h"

#include <vector>

namespace krellix::demo {

// Reads a snapshot's entities and merges them as the engine's client does: entities of the old
// frame (`from`, by rising number; null for none) numbered below the next one sent carry over,
// the one of the same number is changed, any other starts from its baseline. The engine takes
// numbers in any order, so this does too. `change(number, base)` reads one entity's change from
// `base` and puts the entity in the new frame unless the change removes it; `keep(entity)` puts
// one carried over in the new frame; `baseline(number)` gives an entity's baseline. A relay's
// server part after each change is read past.
template <typename Entity, typename Baseline, typename Change, typename Keep>
void mergeEntities(DemoMessage& message, const Protocol& protocol, const std::vector<Entity>* from,
                   Baseline baseline, Change change, Keep keep)
{
    constexpr int EndOfEntities = MaxEntities - 1;
    constexpr int NoOldEntity = 99999; // past every entity number
    const std::size_t fromCount = from ? from->size() : 0;
    std::size_t next = 0; // the next entity of `from` not yet carried over or changed
    const auto oldNumber = [&] { return next < fromCount ? (*from)[next].number : NoOldEntity; };

    for (;;) {
        const int number = int(message.bits(EntityNumberBits));
        if (message.broken() || number == EndOfEntities)
            break;
        while (oldNumber() < number)
            keep((*from)[next++]);
        const bool changesOld = oldNumber() == number;
        const Entity& base = changesOld ? (*from)[next++] : baseline(number);
        change(number, base);
        if (protocol.relay)
            skipServerPart(message);
        if (message.broken())
            return;
    }
    while (next < fromCount)
        keep((*from)[next++]);
}

} // namespace krellix::demo
