#pragma once

#include <QString>

namespace krellix {

class Dialogs;

// The chosen file's full path followed by one NUL character; the empty text on cancel.
// The filter is pairs of description and pattern, each ended by a NUL. Choosing a file
// makes its folder the process's current directory.
QString OpenFileDialog(const QString& title, const QString& filter, int flags,
                       const QString& initialDirectory, Dialogs& owner);

} // namespace krellix
