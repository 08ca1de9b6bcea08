#pragma once

#include <QByteArray>
#include <QString>

namespace krellix::platform {

// The system's 8-bit code page: UTF-8. Bytes that are not valid UTF-8 decode to the lone
// surrogates U+DC80..U+DCFF and encode back to the same byte, so any bytes read from a file
// and written again come out unchanged.
QString decodeSystemText(const QByteArray& bytes);
QByteArray encodeSystemText(const QString& text);

// The text up to its first NUL character, where the system's strings end; the whole text when
// it holds none.
QString TrimAtNul(const QString& text);

} // namespace krellix::platform
