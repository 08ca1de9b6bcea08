#pragma once

#include <QDateTime>
#include <QString>

namespace krellix::demo {

// A recording's length as minutes and seconds ("m:ss"); minutes go past 59.
QString lengthText(qint64 milliseconds);

// When a recording was made, in local time, the same in every language: "2024-05-01 20:15".
QString recordedAtText(const QDateTime& when);

} // namespace krellix::demo
