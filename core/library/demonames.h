#pragma once

#include <QString>

namespace krellix::library {

// The name form of a demo recording: ".dm_" and two more characters, as in "match1.dm_84".
inline const QString DemoNamePattern = QStringLiteral("dm_??");

// The one other kind listed beside the demos: an ETTV relay's recording, "match1.tv_84", whose
// name ends in exactly these characters.
inline const QString RelayNameTail = QStringLiteral("tv_84");

// What a demo's note adds to the demo's file name.
inline const QString NoteSuffix = QStringLiteral(".txt");

// A name is a demo when it is at least as long as the pattern and its last pattern-length
// characters begin with the pattern's text without its "?" characters, compared exactly:
// with "dm_??", "xdm_zz" is a demo while "match1.DM_84" and "match1.dm_84.txt" are not. Under
// the demos' own pattern a name ending in RelayNameTail is one too.
bool IsDemoFileName(QStringView name, QStringView pattern = DemoNamePattern);

// Splits a path relative to the demo folder at its last "/": sName is what follows it (the
// whole path when there is none), sFolder what precedes it, the "/" included (empty for a
// top-level item).
void SplitPath(const QString& sPath, QString& sName, QString& sFolder);

// False when the name holds one of the characters no item name may hold, "/" among them, so
// a name can never lead out of the item's folder. The empty name passes.
bool IsValidFileName(const QString& sFileName);

// True when the name carries one of the demo extension markers, ".dm_83" or ".dm_84", or the
// relay recording's ".tv_84", anywhere and in exactly this case.
bool HasDemoMarker(const QString& sFileName);

} // namespace krellix::library
