#pragma once

#include <QString>

namespace krellix::library {

// A file handed to Krellix to be opened (from the file manager or a shell), as it finds it.
enum class IncomingFile
{
    Demo,
    Missing,
    Folder,
    NotADemo,   // not a regular file, or its name is not a demo's
    Unreadable, // a demo this user may not read
};

IncomingFile examineIncoming(const QString& path);

// The path of `path` relative to `demoFolder` when the file lies inside it, as the tree names
// it (the folder reached through the same links as the path, or through none); empty when it
// lies elsewhere.
QString pathInDemoFolder(const QString& demoFolder, const QString& path);

} // namespace krellix::library
