#pragma once

#include <QString>

namespace krellix {

// The order in which folder listings are shown: by name ignoring letter case, names that
// differ only in case by their exact text, as users of the game's platform expect.
bool listsBefore(const QString& a, const QString& b);

} // namespace krellix
