#pragma once

#include <QString>
#include <QStringView>

namespace krellix::platform {

// `text` (a QStringView or QByteArrayView) without the characters `isBlank` accepts at
// either end.
template <typename View, typename IsBlank> View trimmedOf(View text, IsBlank isBlank)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// The text without spaces at either end; tabs and other blanks belong to it.
inline QString trimmedSpaces(QStringView text)
{
    return trimmedOf(text, [](QChar c) { return c == u' '; }).toString();
}

} // namespace krellix::platform
