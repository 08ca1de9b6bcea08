#pragma once

#include "core/library/folderwatch.h"

#include <QString>

#include <sys/types.h>

namespace krellix::library {

// Where a folder is to be found: the nearest folder on its path that is there, watched for the
// next name on the path coming, going or being replaced, and for its own removal or move. It
// sees what is done to the demo folder itself, which the folder's own watch cannot: the folder
// made, removed, moved away, replaced by a link, or its link led elsewhere.
class FolderPlaceWatch
{
public:
    explicit FolderPlaceWatch(const QString& folder);

    // False when nothing on the path could be watched.
    explicit operator bool() const { return number_ >= 0; }
    // Readable while reports wait to be collected.
    int descriptor() const { return watch_.descriptor(); }

    // True when this watches the place of `folder` as it is now: the same folder is still the
    // nearest one there on its path.
    bool watches(const QString& folder) const;
    // Gathers the reports that arrived; true when one of them tells of the folder's place.
    bool collect();

private:
    FolderWatch watch_;
    QString folder_;
    QString nearest_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    QString awaited_; // the name below the nearest folder on the way to the folder
    int number_ = -1;
};

} // namespace krellix::library
