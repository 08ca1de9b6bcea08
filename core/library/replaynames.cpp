#include "core/library/replaynames.h"

namespace krellix::library {

namespace {

// The hidden name writeNewFile() gives a file being written: a dot before its own.
template <typename Name> Name withoutHidingDot(Name name)
{
    return name.startsWith('.') ? name.sliced(1) : name;
}

} // namespace

bool isReplayFileName(QStringView name)
{
    return withoutHidingDot(name).startsWith(ReplayNamePrefix);
}

bool isReplayFileName(QByteArrayView name)
{
    return withoutHidingDot(name).startsWith(
        QByteArrayView(ReplayNamePrefix.data(), ReplayNamePrefix.size()));
}

} // namespace krellix::library
