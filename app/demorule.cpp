#include "app/demorule.h"

namespace krellix {

bool IsDemoFileName(const QString& name, const QString& pattern)
{
    if (name.size() < pattern.size())
        return false;
    // The "?" characters only count in the length; the rest must open the name's tail.
    const QStringView tail = QStringView(name).last(pattern.size());
    qsizetype at = 0;
    for (const QChar character : pattern) {
        if (character == u'?')
            continue;
        if (tail[at++] != character)
            return false;
    }
    return true;
}

} // namespace krellix
