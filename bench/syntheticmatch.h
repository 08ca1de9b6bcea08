#pragma once

#include <QByteArray>

namespace krellix {

// A match of twelve players running in circles, 20 snapshots a second, a kill every few seconds
// and now and then a chat line, as a recording of about `bytes` bytes.
QByteArray syntheticMatch(qint64 bytes);

// The size of the match the benchmarks read: a long one of twelve players.
constexpr qint64 SyntheticMatchBytes = 12 * 1024 * 1024;

// That match, written once into a file of its own for the process's life: its path, empty
// when it could not be written.
QByteArray syntheticMatchFile();

} // namespace krellix
