#pragma once

#include <QDateTime>
#include <QString>

namespace krellix::demo {

// A time as minutes and seconds ("m:ss"), the second begun not counted, as the game's clock
// shows it; minutes go past 59.
QString lengthText(qint64 milliseconds);

// A demo's length as every part of the program tells it (the tree, the cut, the search): whole
// seconds, a second begun counted, so that the last snapshots lie within it.
qint64 demoLengthMs(qint64 milliseconds);
// That length as minutes and seconds.
QString demoLengthText(qint64 milliseconds);

// When a recording was made, in local time, the same in every language: "2024-05-01 20:15".
QString recordedAtText(const QDateTime& when);

} // namespace krellix::demo
