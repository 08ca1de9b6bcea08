#include "core/demo/serverpart.h"

#include "core/demo/deltafields.h"
#include "core/demo/demomessage.h"

#include <array>

namespace krellix::demo {

namespace {

// The widths of the part's fields in the order the relay sends them, as the real recording
// shows them: the place and the bounds are floats (0), two fields whole 32-bit integers. No
// change runs past these.
constexpr std::array<quint8, 13> ServerPartWidths = {0, 0, 0, 0, 0, 32, 32, 0, 0, 0, 0, 0, 0};

} // namespace

void skipServerPart(DemoMessage& message)
{
    if (message.bits(8) != ServerPartMark) {
        message.markBroken();
        return;
    }
    if (message.bit() || !message.bit()) // removed, or the same as before
        return;
    const int count = message.byte();
    if (count > int(ServerPartWidths.size())) {
        message.markBroken();
        return;
    }
    readChangedFields(message, ServerPartWidths, count, DeltaOf::Entity, [](int, quint32) {});
}

bool serverPartOpens(const DemoMessage& message)
{
    DemoMessage ahead = message;
    return ahead.bits(8) == ServerPartMark && !ahead.broken();
}

} // namespace krellix::demo
