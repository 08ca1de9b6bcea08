#pragma once

#include <QString>

namespace krellix {

// The order in which folder listings are shown: by name ignoring letter case, names that
// differ only in case by their exact text, as users of the game's platform expect.
bool listsBefore(QStringView a, QStringView b);

// A number that orders names as listsBefore does wherever two names' numbers differ and
// neither is 0: their first eight characters folded to lower case, when those are ASCII; 0
// for any other name. Sorting a large listing compares these first.
quint64 orderKeyOf(QStringView name);

} // namespace krellix
