/*
 * Decodes the bytes as UTF-8, and if that fails decodes the whole text again as Latin-1.
 */
#include "core/demo/gametext.h"

#include <QStringDecoder>

namespace krellix::demo {

QString gameText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

} // namespace krellix::demo
