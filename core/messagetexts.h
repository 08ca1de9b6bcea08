#pragma once

#include <QString>

namespace krellix {

// Line break inside messages and the temporary config.
inline const QString CRLF = QStringLiteral("\r\n");

// The product name and one space: the title of the window's own information messages.
inline const QString ProductTitle = QStringLiteral("Krellix ");

// A message title naming what it is about: "Krellix : <word>".
inline QString productTitle(const QString& word)
{
    return ProductTitle + QStringLiteral(": ") + word;
}

} // namespace krellix
