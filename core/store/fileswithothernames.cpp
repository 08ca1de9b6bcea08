/*
 * Keeps one key per path under a mutex, a later one replacing the earlier, and compares each with
 * the file's present key when asked.
 */
#include "core/store/fileswithothernames.h"

#include <QMutexLocker>

namespace krellix::store {

void FilesWithOtherNames::remember(const DetailsKey& key)
{
    if (!key.hasOtherNames)
        return;
    QMutexLocker lock(&mutex_);
    files_.insert(key.path, key);
}

QList<QByteArray> FilesWithOtherNames::takeChanged()
{
    QMutexLocker lock(&mutex_);
    QList<QByteArray> changed;
    files_.removeIf([&changed](const auto& file) {
        const std::optional<DetailsKey> now = detailsKeyOf(file.key());
        // A file that is gone gives no key and so counts as changed.
        if (now && now->sameFileAs(file.value()))
            return false;
        changed.append(file.key());
        return true;
    });
    return changed;
}

} // namespace krellix::store
