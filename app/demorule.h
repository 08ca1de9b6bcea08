#pragma once

#include <QString>

namespace krellix {

// The name form of a demo recording: ".dm_" and two more characters, as in "match1.dm_84".
inline const QString DemoNamePattern = QStringLiteral("dm_??");

// A name is a demo when it is at least as long as the pattern and its last pattern-length
// characters begin with the pattern's text without its "?" characters, compared exactly:
// with "dm_??", "xdm_zz" is a demo while "match1.DM_84" and "match1.dm_84.txt" are not.
bool IsDemoFileName(const QString& name, const QString& pattern);

} // namespace krellix
