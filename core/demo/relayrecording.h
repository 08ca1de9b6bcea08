#pragma once

#include <QByteArray>

namespace krellix::demo {

// Whether the file at `path` (its bytes as the system knows them) is the recording of an ETTV
// relay rather than a demo: the relay keeps each entity's server-side part (where the server
// links it, whom it is sent to) beside it, and that part opens with a mark byte that no demo
// has after a baseline. Its snapshots are not read yet, so a reader of demos refuses it; this
// tells the user why.
bool isRelayRecording(const QByteArray& path);

} // namespace krellix::demo
