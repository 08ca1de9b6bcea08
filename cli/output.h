#pragma once

#include <QByteArray>

namespace krellix {

// One JSON object on its own line of standard output.
void printLine(const QByteArray& line);

// The JSON says in a word what went wrong with a file; a person reading the log wants it told,
// on standard error: "krellix-demo: <path>: <what>".
void tellAbout(const QByteArray& path, const QByteArray& what);

// The cause of a file that is no recording.
void tellWhyUnreadable(const QByteArray& path);

// A time of a recording from its first snapshot, for those words: m:ss.
QByteArray playTime(qint64 ms);

} // namespace krellix
