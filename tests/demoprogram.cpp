/*
 * Runs the demo program as a child process and gathers its exit code, both output streams and the
 * JSON objects it printed, one per line. The text overload only encodes its arguments and hands
 * them to the byte overload, which does all the work.
 */
#include "tests/demoprogram.h"

#include "core/platform/systemtext.h"

#include <QJsonDocument>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace krellix {

ProgramRun runProgram(const QList<QByteArray>& arguments)
{
    QList<QByteArray> words = {QByteArrayLiteral(KRELLIX_DEMO_PROGRAM)};
    words += arguments;
    std::vector<char*> argv;
    // The pointers lead into the buffers of words, so that list must stay unchanged until the
    // child has called execv.
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // The modifier runs in the child before QProcess's own exec, so execv takes over with the raw
    // bytes; if it fails, the exit code is 127.
    QProcess process;
    // In the child, its output already on the pipes.
    process.setChildProcessModifier([&argv] {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    });
    process.start(QStringLiteral(KRELLIX_DEMO_PROGRAM), {});
    EXPECT_TRUE(process.waitForFinished(30000));
    ProgramRun run;
    run.exitCode = process.exitCode();
    run.error = process.readAllStandardError();
    run.output = process.readAllStandardOutput();
    // Lines that do not begin with a brace stay in output only. A line that fails to parse fails
    // the test and still appends an empty object.
    for (const QByteArray& line : run.output.split('\n')) {
        if (line.isEmpty() || !line.startsWith('{'))
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        run.objects.append(document.object());
    }
    return run;
}

ProgramRun runProgram(const QStringList& arguments)
{
    QList<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.append(platform::encodeSystemText(argument));
    return runProgram(bytes);
}

} // namespace krellix
