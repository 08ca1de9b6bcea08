#pragma once

#include "core/demo/evententity.h"

#include <QByteArrayView>
#include <QString>

#include <span>

namespace krellix::demo {

// What a game module decides about kills: how it numbers its events and means of death.
struct ModFacts
{
    int eventBase = 0;     // an event entity's type is this plus its event
    int obituary = 0;      // the event that tells a kill
    int popupMessage = -1; // the event that announces what happened to an objective; -1: none
    // The fields of the obituary's entity that carry its parts.
    EventEntity::Field victim = EventEntity::OtherEntity;
    EventEntity::Field killer = EventEntity::OtherEntity2;
    EventEntity::Field meansOfDeath = EventEntity::EventParm;
    // The means of death by number, named as a player reads them; `moreMeans` follow `means`.
    std::span<const char* const> means{};
    std::span<const char* const> moreMeans{};
    bool headshotInLoopSound = false; // the mod marks a head shot on the obituary
};

// The facts of the mod the server ran: `protocol` picks the game, `gameName` (the server
// info's gamename) the mod within it.
const ModFacts& modFacts(int protocol, QByteArrayView gameName);

// The readable name of means of death `number`; its number as text when the mod has no name
// for it.
QString meansName(const ModFacts& mod, int number);

} // namespace krellix::demo
