#include "app/names.h"

namespace krellix {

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
    return sFileName.contains(u".dm_83") || sFileName.contains(u".dm_84");
}

} // namespace krellix
