#include "core/version.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace krellix::test {
namespace {

// `krellix` run from a shell without a display, as on a server or over ssh: the help and the
// version are given; anything else ends with how to start the window, in words that fit an
// installed program as well as one in the source tree.
TEST(CommandLine, WithoutADisplayTheHelpAndVersionAreGivenAndTheWindowExplained)
{
    const struct
    {
        QStringList arguments;
        int exitCode;
        QString output; // in standard output
        QString told;   // in standard error
    } cases[] = {
        {{"--help"}, 0, "Usage: ", ""},
        {{"-h"}, 0, "--ask", ""},
        {{"--version"}, 0, "Krellix " + KrellixVersion + "\n", ""},
        {{}, 1, "", "needs a graphical display"},
        {{"match.dm_84"}, 1, "", "xvfb-run -a "},
        {{"--no-such-option"}, 2, "", "Unknown option 'no-such-option'."},
    };
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(variable));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(KRELLIX_PROGRAM), c.arguments);
        ASSERT_TRUE(program.waitForFinished(20000)) << program.errorString().toStdString();
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        const QString told = QString::fromUtf8(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode) << told.toStdString();
        EXPECT_TRUE(output.contains(c.output)) << output.toStdString();
        EXPECT_TRUE(told.contains(c.told)) << told.toStdString();
        EXPECT_FALSE((output + told).contains("./run")) << "no ./run beside an installed program";
    }
}

} // namespace
} // namespace krellix::test
