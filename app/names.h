#pragma once

#include <QString>

namespace krellix {

// Splits a path relative to the demo folder at its last "/": sName is what follows it (the
// whole path when there is none), sFolder what precedes it, the "/" included (empty for a
// top-level item).
void SplitPath(const QString& sPath, QString& sName, QString& sFolder);

// False when the name holds one of the characters no item name may hold, "/" among them, so
// a name can never lead out of the item's folder. The empty name passes.
bool IsValidFileName(const QString& sFileName);

// True when the name carries one of the two demo extension markers, ".dm_83" or ".dm_84",
// anywhere and in exactly this case.
bool HasDemoMarker(const QString& sFileName);

} // namespace krellix
