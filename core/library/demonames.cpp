#include "core/library/demonames.h"

namespace krellix::library {

bool IsDemoFileName(QStringView name, QStringView pattern)
{
    if (pattern == DemoNamePattern && name.endsWith(RelayNameTail))
        return true;
    if (name.size() < pattern.size())
        return false;
    // The "?" characters only count in the length; the rest must open the name's tail.
    const QStringView tail = name.last(pattern.size());
    qsizetype at = 0;
    for (const QChar character : pattern) {
        if (character == u'?')
            continue;
        if (tail[at++] != character)
            return false;
    }
    return true;
}

void SplitPath(const QString& sPath, QString& sName, QString& sFolder)
{
    const qsizetype separator = sPath.lastIndexOf(u'/');
    sFolder = sPath.left(separator + 1);
    sName = sPath.mid(separator + 1);
}

bool IsValidFileName(const QString& sFileName)
{
    // The characters no item name may hold, in the order they are tested.
    static const QString Forbidden = QStringLiteral("\\/:*?\"<>|");
    for (QChar forbidden : Forbidden) {
        if (sFileName.contains(forbidden))
            return false;
    }
    return true;
}

bool HasDemoMarker(const QString& sFileName)
{
    return sFileName.contains(u".dm_83") || sFileName.contains(u".dm_84") ||
           sFileName.contains(u".tv_84");
}

} // namespace krellix::library
