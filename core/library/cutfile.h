#pragma once

#include <QByteArray>
#include <QString>

namespace krellix::library {

// Where a cut of the demo at `demoPath` goes: beside it, named
// `<name>_<m-ss>-<m-ss><extension>` after the range's start and end on the demo's own clock
// (milliseconds since its first snapshot, to the nearest second), with ` (2)`, ` (3)`... before
// the extension when a file of that name exists. A relay's recording (`.tv_84`) is cut to a demo
// (`.dm_84`).
QString cutNameFor(const QString& demoPath, qint32 fromMs, qint32 toMs);

// What a new file is for: a file kept reaches the disk before it takes its name, so that a
// crash leaves it whole or not at all; a temporary one, played at once and removed after, does
// not wait for the disk.
enum class NewFile
{
    Kept,
    Temporary,
};

// Writes `bytes` as the new file `path` through a temporary file in the same folder, renamed
// into place only once it is whole, never over an existing file. False with `error` set to the
// system's error number (EEXIST when `path` exists) when not written; nothing is left behind.
bool writeNewFile(const QString& path, const QByteArray& bytes, int* error = nullptr,
                  NewFile kind = NewFile::Kept);

} // namespace krellix::library
