#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace krellix::demo {

// The value of `key` in an info string ("\key\value\key\value..."; the first backslash may be
// missing), keys compared ignoring ASCII case as the engine does; empty when the key is absent.
QByteArray infoValue(QByteArrayView info, QByteArrayView key);

} // namespace krellix::demo
