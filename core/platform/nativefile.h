#pragma once

#include <QByteArray>
#include <QString>

namespace krellix::platform {

// The bytes the system knows the path by, as system text encodes them. A path holding a NUL
// cannot be handed over whole, so it becomes the empty path, which names nothing.
QByteArray nativePath(const QString& path);

// Writes all `size` bytes from the file's current position, again after an interrupted write;
// false when any of them failed, with errno set.
bool writeAll(int fd, const char* data, qint64 size);

} // namespace krellix::platform
