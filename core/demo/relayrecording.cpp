#include "core/demo/relayrecording.h"

#include "core/demo/deltafields.h"
#include "core/demo/demomessage.h"
#include "core/demo/recordwalker.h"

namespace krellix::demo {

namespace {

// The byte the relay writes before an entity's server-side part.
constexpr quint32 SharedPartMark = 0x77;

// Looks past the first baseline of the first game state at what follows it: a demo's next op,
// or the relay's mark.
class FirstBaselineFollower final : public MessageParts
{
public:
    void baseline(DemoMessage& message, const Protocol& protocol, int) override
    {
        if (looked_)
            return skipEntity(message, protocol);
        looked_ = true;
        skipEntity(message, protocol);
        relay = !message.broken() && message.bits(8) == SharedPartMark;
        // What follows is not a demo's: the walk ends as the message breaks.
        if (relay)
            message.markBroken();
    }

    bool relay = false;

private:
    bool looked_ = false;
};

} // namespace

bool isRelayRecording(const QByteArray& path)
{
    RecordWalker walker(path);
    FirstBaselineFollower follower;
    walker.start(follower);
    return follower.relay;
}

} // namespace krellix::demo
