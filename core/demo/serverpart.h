#pragma once

#include <QtGlobal>

namespace krellix::demo {

class DemoMessage;

// An ETTV relay records every entity with the server's own part of it (where the server links
// it, its bounds, whom it is sent to) after the entity's change, in a baseline, a current state
// and a snapshot alike: [8 bits] the mark 0x77, [bit] set when the part is removed, else [bit]
// set when it changed, then [byte] how many fields it runs to and the fields as an entity's
// (a bit when changed, a bit when not zero, the value). Nothing of it is kept: what Krellix
// shows is in the entities themselves.
constexpr quint32 ServerPartMark = 0x77;

// Reads a server part past; breaks the message when it does not open with the mark or runs
// past the fields the relay sends.
void skipServerPart(DemoMessage& message);

// Whether a server part opens at the message's place, read no further: what tells a relay's
// recording from a demo after the first baseline's entity.
bool serverPartOpens(const DemoMessage& message);

} // namespace krellix::demo
