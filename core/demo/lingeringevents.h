#pragma once

#include "core/demo/evententity.h"
#include "core/demo/wholegamestate.h"

#include <array>
#include <vector>

namespace krellix::demo {

// The event entities a cut leaves out of its snapshots. The game fires the event of an event
// entity (an obituary, a popup message, a sound: a type past the mod's event base) in the first
// snapshot it sees the entity in, and a cut's first snapshot is the first the game sees. An
// event that the original showed just before the range and still holds at its start would be
// shown again there; so each event entity of the original's snapshot before the range is left
// out for as long as the original keeps it with the same event. Once it leaves the original's
// view, or its number carries another event, it is written as usual.
class LingeringEvents
{
public:
    explicit LingeringEvents(const WholeGameState& state);

    // Before the range: the original's latest snapshot.
    void seen(const WholeFrame& frame);

    // In the range: false when `frame` is shown as it is; else true, with the frame as the cut
    // shows it, without the entities still lingering, in `shown`.
    bool leaveOut(const WholeFrame& frame, WholeFrame& shown);

private:
    bool isEvent(const WholeEntity& entity) const;
    bool sameEvent(const WholeEntity& a, const WholeEntity& b) const;

    std::span<const quint8> places_; // of the event fields, by EventEntity::Field
    quint32 eventBase_;
    std::vector<WholeEntity> lingering_; // by rising number
};

} // namespace krellix::demo
