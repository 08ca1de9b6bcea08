#pragma once

#include <QByteArray>

namespace krellix {

// One JSON object on its own line of standard output.
void printLine(const QByteArray& line);

// The JSON says only that the file is no recording; a person reading the log wants the cause,
// on standard error.
void tellWhyUnreadable(const QByteArray& path);

} // namespace krellix
