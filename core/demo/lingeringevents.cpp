#include "core/demo/lingeringevents.h"

#include "core/demo/demomods.h"
#include "core/demo/infostring.h"

namespace krellix::demo {

// Only event entities linger. The events that ride on other entities do not come again: this
// game's client takes an entity's events as already fired when it first sees the entity, and
// the other games' client fires again only an ordinary entity's event of the last 300 ms (a
// sound, a muzzle flash), never a kill or a popup message, which come as event entities. The
// player state's events are fired against the snapshot before, which the cut holds as the
// original did.
LingeringEvents::LingeringEvents(const WholeGameState& state) : places_(state.protocol->eventFields)
{
    const auto info = state.configStrings.find(ServerInfoString);
    const QByteArray gameName =
        info == state.configStrings.end() ? QByteArray() : infoValue(info->second, "gamename");
    eventBase_ = quint32(modFacts(state.protocol->number, gameName).eventBase);
}

void LingeringEvents::seen(const WholeFrame& frame)
{
    lingering_.clear();
    for (const WholeEntity& entity : frame.entities) {
        if (isEvent(entity))
            lingering_.push_back(entity);
    }
}

bool LingeringEvents::leaveOut(const WholeFrame& frame, WholeFrame& shown)
{
    if (lingering_.empty())
        return false;
    shown.messageNumber = frame.messageNumber;
    shown.serverTime = frame.serverTime;
    shown.flags = frame.flags;
    shown.areaMask = frame.areaMask;
    shown.player = frame.player;
    shown.firstEntity = frame.firstEntity;
    shown.entities.clear();
    // Both by rising number: an entity still lingers while the frame holds it with its event.
    std::size_t still = 0;
    auto next = lingering_.begin();
    for (const WholeEntity& entity : frame.entities) {
        while (next != lingering_.end() && next->number < entity.number)
            ++next;
        if (next != lingering_.end() && next->number == entity.number && sameEvent(*next, entity)) {
            lingering_[still++] = *next++;
            continue;
        }
        shown.entities.push_back(entity);
    }
    lingering_.resize(still);
    return still != 0;
}

bool LingeringEvents::isEvent(const WholeEntity& entity) const
{
    return entity.fields.value(places_[EventEntity::Type]) > eventBase_;
}

// As the event reader tells one event from another: by the fields that say what it is.
bool LingeringEvents::sameEvent(const WholeEntity& a, const WholeEntity& b) const
{
    for (const quint8 place : places_) {
        if (place != NoField && a.fields.value(place) != b.fields.value(place))
            return false;
    }
    return true;
}

} // namespace krellix::demo
