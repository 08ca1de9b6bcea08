#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QStringView>

namespace krellix::library {

// The files Krellix writes for the game to play moments of a demo at once: the cuts it plays,
// in the demo folder, and the configs that chain a reel of them, in the mod folder. Their names
// begin with this; they are Krellix's, never the user's: the tree never shows them and the
// folder watch tells of none of their changes.
inline constexpr QLatin1StringView ReplayNamePrefix("_krx_play_");

// True for such a name, and for the hidden name a cut is written under until it is whole.
bool isReplayFileName(QStringView name);
bool isReplayFileName(QByteArrayView name);

} // namespace krellix::library
