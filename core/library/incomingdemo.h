#pragma once

#include <QString>

namespace krellix::library {

class DemoLibrary;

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

// The demo of `library` whose file holds the bytes of the file at `path`, wherever it lies in
// the library and whatever its name; -1 when none does. Each folder is asked for the sizes of
// its demos once, and only the demos of the file's size are read, each as far as it is alike.
qint32 sameDemoIn(const DemoLibrary& library, const QString& path);

} // namespace krellix::library
