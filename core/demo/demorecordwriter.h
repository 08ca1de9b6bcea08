#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace krellix::demo {

// Appends a record as the game writes one: the message's sequence number and length, both
// 32-bit little-endian, then the message.
void appendRecord(QByteArray& recording, qint32 sequence, QByteArrayView message);

// Appends the end marker: a record header whose sequence number and length are both -1.
void appendEndMarker(QByteArray& recording);

} // namespace krellix::demo
