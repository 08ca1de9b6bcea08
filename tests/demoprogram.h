#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

namespace krellix {

// What a run of krellix-demo gave.
struct ProgramRun
{
    int exitCode = -1;
    QList<QJsonObject> objects; // one a line of its output
    QByteArray output;
    QByteArray error;
};

// Runs krellix-demo with exactly these bytes as its arguments: the process's own start would
// pass them through text, which loses bytes that are not UTF-8.
ProgramRun runProgram(const QList<QByteArray>& arguments);
// The same with texts, in the system's encoding.
ProgramRun runProgram(const QStringList& arguments);

} // namespace krellix
