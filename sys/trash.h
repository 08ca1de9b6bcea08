#pragma once

#include <QByteArray>

namespace krellix {

// Moves an item (a file, a folder with its content, or a link) into the user's trash, from
// where the desktop can put it back: the home trash for items on the home trash's file
// system, else the trash at the top of the item's own file system. The item's path is given
// as the system knows it. False with errno set when the item could not be trashed; it then
// stays where it was.
bool MoveToTrash(const QByteArray& item);

} // namespace krellix
