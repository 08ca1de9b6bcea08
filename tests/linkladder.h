#pragma once

#include <QString>

namespace krellix::test {

// A ladder of links that reaches each of its folders in many ways: `top` and the folders
// <levels>/1 .. <levels>/<count> each hold two links, "a" and "b", to the next folder of the
// ladder, and the last one holds the demo x.dm_84. Folder n can be reached in 2^n ways.
void makeLinkLadder(const QString& top, const QString& levels, int count);

} // namespace krellix::test
