#pragma once

#include <QString>

namespace krellix {

// Line break inside messages and the temporary config.
inline const QString CRLF = QStringLiteral("\r\n");

// The program's name: the title of a message that gives none of its own.
inline const QString ProgramTitle = QStringLiteral("Krellix");

// The product name and one space: the title of the window's own information messages.
inline const QString ProductTitle = ProgramTitle + u' ';

// A message title naming what it is about: "Krellix : <word>".
inline QString productTitle(const QString& word)
{
    return ProductTitle + QStringLiteral(": ") + word;
}

} // namespace krellix
