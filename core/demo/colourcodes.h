#pragma once

#include <QString>
#include <QStringView>

namespace krellix::demo {

// The text as the game shows it: without the colour codes of its names, a caret followed by
// anything but another caret.
QString colourless(QStringView text);

} // namespace krellix::demo
