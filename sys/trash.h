#pragma once

#include "sys/chosenitem.h"

namespace krellix {

// Moves an item (a file, a folder with its content, or a link) into the user's trash, from
// where the desktop can put it back: the home trash for items on the home trash's file
// system, else the trash at the top of the item's own file system. Only the chosen item goes,
// never another one that took its name meanwhile. When it is not trashed, it stays where it
// was.
ChosenOutcome MoveToTrash(const ChosenItem& item);

} // namespace krellix
