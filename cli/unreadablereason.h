#pragma once

#include <QByteArray>

namespace krellix {

// Why the file at `path` (its bytes as the system knows them) gives no recording, in a few
// words for a script's log: missing, a folder, not a regular file, unreadable, or not a
// recording at all.
QByteArray unreadableReason(const QByteArray& path);

} // namespace krellix
