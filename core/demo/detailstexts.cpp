/*
 * Turns times into display text, with a negative length counted as 0.
 */
#include "core/demo/detailstexts.h"

#include <algorithm>

namespace krellix::demo {

QString lengthText(qint64 milliseconds)
{
    // The division drops the second begun: 61999 ms gives 61 seconds, shown as "1:01".
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

qint64 demoLengthMs(qint64 milliseconds)
{
    // Adding 999 before the division rounds up: 1001 gives 2000, while 2000 stays 2000.
    return (std::max<qint64>(milliseconds, 0) + 999) / 1000 * 1000;
}

QString demoLengthText(qint64 milliseconds)
{
    return lengthText(demoLengthMs(milliseconds));
}

QString recordedAtText(const QDateTime& when)
{
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                          : QString();
}

} // namespace krellix::demo
