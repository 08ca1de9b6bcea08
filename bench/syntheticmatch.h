#pragma once

#include <QByteArray>

namespace krellix {

// A match of twelve players running in circles, 20 snapshots a second, a kill every few seconds
// and now and then a chat line, as a recording of about `bytes` bytes.
QByteArray syntheticMatch(qint64 bytes);

} // namespace krellix
