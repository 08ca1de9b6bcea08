#pragma once

#include <QString>

namespace krellix {

class Dialogs;

// The folder browser and the open-file dialog, asked through the dialog interface.
enum BrowseFolderRoot : int
{
    CSIDL_DRIVES = 17
};
enum BrowseFlag : int
{
    BIF_STATUSTEXT = 0x4,
    BIF_NEWDIALOGSTYLE = 0x40
};

// The chosen folder's path, the empty text for a choice without a path, "cancel" when the
// user cancelled.
QString BrowseForFolder(const QString& title, const QString& initialFolder, int rootFolder,
                        int flags, Dialogs& owner, const QString& iconName);

// The chosen file's full path followed by one NUL character; the empty text on cancel.
// The filter is pairs of description and pattern, each ended by a NUL. Choosing a file
// makes its folder the process's current directory.
QString OpenFileDialog(const QString& title, const QString& filter, int flags,
                       const QString& initialDirectory, Dialogs& owner);

} // namespace krellix
