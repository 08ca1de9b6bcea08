#pragma once

#include <QtGlobal>

namespace krellix::cut {

// A stretch of a demo in ms from its first snapshot, as the user chooses it and a cut is asked
// for.
struct TimeRange
{
    qint64 fromMs = 0;
    qint64 toMs = 0;
    bool operator==(const TimeRange&) const = default;
};

} // namespace krellix::cut
