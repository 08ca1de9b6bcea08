#pragma once

#include <QByteArray>
#include <QString>

namespace krellix::demo {

// The game keeps text as bytes: UTF-8 where it is valid, else the Windows game's 8-bit text.
QString gameText(const QByteArray& bytes);

} // namespace krellix::demo
