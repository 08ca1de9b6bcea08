#pragma once

#include "core/store/detailscache.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>

namespace krellix::store {

// The demo files that other names lead to as well: other hard links, or a symbolic link. The
// watch of the demo folder reports only changes made through the folder's own entries, so a
// refresh looks at each of these files again: one status call per file, which is why only
// these are remembered. Every member may be called from any thread.
class FilesWithOtherNames
{
public:
    // Remembers the file as it was when its details were taken; other files are left out.
    void remember(const DetailsKey& key);
    // The paths of the remembered files that are no longer as remembered (another size, time
    // or inode, or gone), which are forgotten: their details are to be taken anew.
    QList<QByteArray> takeChanged();

private:
    QMutex mutex_;
    QHash<QByteArray, DetailsKey> files_;
};

} // namespace krellix::store
