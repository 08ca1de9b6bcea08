#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>

namespace krellix {

// Reading and writing a whole file at once.
// "string" holds one text, "string()" a list of texts, "byte()" a list of bytes.
using FileDataValue = std::variant<QString, QStringList, QByteArray>;

bool ReadTextFile(const QString& path, QString& rawText, QString& normalizedText);
bool ReadFileData(const QString& path, FileDataValue& value, qint32 byteLimit = 0);
bool WriteFileData(const QString& path, const FileDataValue& value, bool replace);

} // namespace krellix
