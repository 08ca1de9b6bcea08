#pragma once

#include <QtGlobal>

#include <optional>
#include <stop_token>

namespace krellix::demo {

class RecordWalker;

// The server times of a recording's first and last snapshot; both 0 when it holds none.
struct SnapshotTimes
{
    qint32 first = 0;
    qint32 last = 0;
    // The file ends without the end marker, between records or inside one (the game stopped
    // while it recorded): the last snapshot is that of the last whole record.
    bool cutOff = false;
};

// The first and last snapshot among the records after those `walker` read (its game state).
// The last is looked for at the end of the file; the records are walked to the end only when
// the end holds no whole record. Nothing when the walk meets a broken record, or when `stop` is
// requested meanwhile.
std::optional<SnapshotTimes> readSnapshotTimes(RecordWalker& walker, std::stop_token stop);

} // namespace krellix::demo
