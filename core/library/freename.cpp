/*
 * Finds a file name not yet used in a folder by asking the file system about one candidate after
 * another.
 */
#include "core/library/freename.h"

#include "core/platform/nativefile.h"

#include <sys/stat.h>

#include <cerrno>

namespace krellix::library {

bool isNameTaken(const QString& folder, const QString& name)
{
    struct stat info = {};
    return ::lstat(platform::nativePath(folder + u'/' + name).constData(), &info) == 0 ||
           errno != ENOENT;
}

QString freeNameIn(const QString& folder, const QString& name)
{
    const auto taken = [&](const QString& candidate) { return isNameTaken(folder, candidate); };
    if (!taken(name))
        return name;
    // A dot in first place starts no extension: ".dem" becomes ".dem (2)", while "a.b.dem" is
    // split at its last dot into "a.b (2).dem".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    for (int number = 2;; ++number) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(extension);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace krellix::library
