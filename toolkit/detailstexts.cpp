/*
 * Turns a recording's length, its date and the names in it into the text to show.
 */
#include "toolkit/detailstexts.h"

#include <algorithm>

namespace krellix {

QString lengthText(qint64 milliseconds)
{
    // Negative lengths count as 0 and fractions of a second are dropped: 125999 ms gives 2:05.
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString recordedAtText(const QDateTime& when)
{
    return when.isValid() ? when.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                          : QString();
}

QString withoutColourCodes(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    // A caret at the very end stays: "^1Red^" becomes "Red^".
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The game's rule: a caret followed by anything but another caret picks a colour.
        if (text[i] == u'^' && i + 1 < text.size() && text[i + 1] != u'^') {
            ++i;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

} // namespace krellix
