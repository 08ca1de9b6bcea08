#pragma once

#include <QString>

namespace krellix::game {

// A demo of another mod, for the games that find a demo only under the demo folders of the
// mod they play and of the base game: a symbolic link to it in that mod's demo folder, named
// DemoLinkName with the demo's own extension. The game plays the demo through it; Krellix
// removes it once no game it started plays, and never removes anything that is no link.

// Where the link to `demoPath` goes in the mod folder `modFolder`.
QString demoLinkPath(const QString& modFolder, const QString& demoPath);

// Links `linkPath` to `demoPath`, in place of an earlier link there; the link's folder is
// made when missing. False when there is something else of that name, or the folder cannot
// be written.
bool linkDemo(const QString& demoPath, const QString& linkPath);

// Removes the links to demos in the demo folder of `modFolder`; whatever else lies there is
// left alone.
void removeDemoLinks(const QString& modFolder);

} // namespace krellix::game
