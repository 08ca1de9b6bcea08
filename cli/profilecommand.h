#pragma once

#include <QByteArray>
#include <QList>

namespace krellix {

// `krellix-demo profile NAME FILE...`: the figures of the player named `name` (without colour
// codes, ignoring case) over the recordings, as one JSON object. Gives the exit code.
int runProfile(const QByteArray& name, const QList<QByteArray>& paths);

} // namespace krellix
