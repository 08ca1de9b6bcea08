#pragma once

#include "core/demo/demoevents.h"

namespace krellix {

// The kinds of events a player may show or hide, in the list and on the timeline. Deaths by
// the world or one's own hand count as kills.
struct EventKinds
{
    bool kills = true;
    bool teamKills = true;
    bool chat = true;
    bool announcements = true;

    bool shows(const demo::DemoEvent& event) const;
    bool operator==(const EventKinds&) const = default;
};

} // namespace krellix
