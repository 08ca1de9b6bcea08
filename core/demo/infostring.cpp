/*
 * Steps through the string one key and value at a time and returns the first match.
 */
#include "core/demo/infostring.h"

namespace krellix::demo {

QByteArray infoValue(QByteArrayView info, QByteArrayView key)
{
    qsizetype at = info.startsWith('\\') ? 1 : 0;
    while (at < info.size()) {
        const qsizetype keyEnd = info.indexOf('\\', at);
        // A last key with no backslash after it has no value and ends the search.
        if (keyEnd < 0)
            break;
        qsizetype valueEnd = info.indexOf('\\', keyEnd + 1);
        // The last value runs to the end.
        if (valueEnd < 0)
            valueEnd = info.size();
        if (info.sliced(at, keyEnd - at).compare(key, Qt::CaseInsensitive) == 0)
            return info.sliced(keyEnd + 1, valueEnd - keyEnd - 1).toByteArray();
        at = valueEnd + 1;
    }
    return {};
}

} // namespace krellix::demo
