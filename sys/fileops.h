#pragma once

#include "sys/chosenitem.h"

#include <QString>

namespace krellix {

class Dialogs;

// Copying, deleting (to the trash) and renaming items, as the desktop's shell does.
enum FileOpFlag : long
{
    FOF_SILENT = 0x4,
    FOF_NOCONFIRMATION = 0x10,
    FOF_ALLOWUNDO = 0x40,
};

// The owner is the window through which the stand-in shell talks to the user (its
// questions, its messages, its progress display); with none it asks nothing and shows
// nothing. Each returns true only when the operation fully happened.
bool CopyPath(const QString& source, const QString& destination, long flags, Dialogs* owner);
bool DeletePath(const QString& path, long flags, Dialogs* owner);
bool RenamePath(const QString& source, const QString& destination, long flags, Dialogs* owner);

// The same for an item the user chose before being asked: it is acted on only while its path
// still names it, and Changed tells that it does not (the shell says nothing of that then).
ChosenOutcome DeleteChosen(const ChosenItem& item, long flags, Dialogs* owner);
ChosenOutcome RenameChosen(const ChosenItem& item, const QString& destination);

} // namespace krellix
