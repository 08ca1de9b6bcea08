/*
 * Turns an event's kind into the one switch that hides or shows it; a kind that no case names
 * falls past the switch and is shown.
 */
#include "app/events/eventkinds.h"

namespace krellix {

bool EventKinds::shows(const demo::DemoEvent& event) const
{
    switch (event.kind) {
    case demo::DemoEventKind::Kill:
    case demo::DemoEventKind::Suicide:
        return kills;
    case demo::DemoEventKind::TeamKill:
        return teamKills;
    case demo::DemoEventKind::Chat:
    case demo::DemoEventKind::TeamChat:
        return chat;
    case demo::DemoEventKind::Announcement:
        return announcements;
    }
    return true;
}

} // namespace krellix
