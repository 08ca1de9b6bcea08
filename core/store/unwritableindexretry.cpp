#include "core/store/unwritableindexretry.h"

namespace krellix::store {

namespace {

constexpr std::chrono::seconds RetryEvery{60};
// Asking the disk how much room it has costs next to nothing.
constexpr std::chrono::seconds LookForRoomEvery{2};

} // namespace

std::chrono::milliseconds UnwritableIndexRetry::lookAfter(IndexAccess access)
{
    if (!since_) {
        since_ = Clock::now();
        room_ = roomLeftFor(indexPath_);
    }
    return access == IndexAccess::DiskFull ? LookForRoomEvery : RetryEvery;
}

bool UnwritableIndexRetry::due(IndexAccess access)
{
    bool now = !since_ || Clock::now() - *since_ >= RetryEvery;
    if (!now && access == IndexAccess::DiskFull) {
        // Room for the index beyond what the disk had when it filled up; a disk that filled
        // with room left (SQLite wanted more at once) waits for as much more again.
        const std::optional<quint64> room = roomLeftFor(indexPath_);
        now = room && room_ && *room >= *room_ + RoomForIndex;
    }
    if (now)
        reset();
    return now;
}

} // namespace krellix::store
