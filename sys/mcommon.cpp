/*
 * Cuts text at an embedded NUL, which QString itself keeps.
 */
#include "sys/mcommon.h"

namespace krellix {

QString TrimAtNul(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    // A NUL at index 0 gives empty text.
    return nul < 0 ? text : text.left(nul);
}

} // namespace krellix
