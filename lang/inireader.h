#pragma once

#include <QString>

#include <optional>

namespace krellix {

// The value of a key in a profile (INI) file, by the lookup rules of the language file:
// section and key names ignore letter case, blanks around the value are removed, one pair of
// single or double quotes around the whole value is removed, only the first 254 characters
// count, the first of two equal keys in a section wins, and anything missing gives the empty
// text. The file is UTF-8; a file that is not valid UTF-8 is read as Windows-1252, and one
// that starts with a UTF-16 byte-order mark as UTF-16.
QString ReadIniString(const QString& section, const QString& key, const QString& filePath);

// The same lookup, telling a key that is not there (no value) from one whose value is empty.
std::optional<QString> FindIniString(const QString& section, const QString& key,
                                     const QString& filePath);

} // namespace krellix
