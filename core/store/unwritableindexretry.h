#pragma once

#include "core/store/indexconnection.h"

#include <QString>

#include <chrono>
#include <optional>

namespace krellix::store {

// When the indexer tries again an index that could not be written: every minute, and on a full
// disk as soon as the disk has room again (the player deleted a download or old demos), which
// it looks at every few seconds.
class UnwritableIndexRetry
{
public:
    explicit UnwritableIndexRetry(QString indexPath) : indexPath_(std::move(indexPath)) {}

    // The index can be written: a later failure starts the waiting afresh.
    void reset() { since_.reset(); }
    // How long to wait before asking due() about an index that `access` says cannot be
    // written.
    std::chrono::milliseconds lookAfter(IndexAccess access);
    // True when the index is to be tried now; the waiting then starts afresh.
    bool due(IndexAccess access);

private:
    using Clock = std::chrono::steady_clock;

    QString indexPath_;
    // Since when the index could not be written, and the room on its disk then.
    std::optional<Clock::time_point> since_;
    std::optional<quint64> room_;
};

} // namespace krellix::store
