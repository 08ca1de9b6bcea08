#pragma once

#include <QString>

namespace krellix {

// The text up to its first NUL character; the whole text when it holds none.
QString TrimAtNul(const QString& text);

} // namespace krellix
