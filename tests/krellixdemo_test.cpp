#include "core/systemtext.h"
#include "sys/wholefile.h"
#include "tests/demowriter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace krellix {
namespace {

struct ProgramRun
{
    int exitCode = -1;
    QList<QJsonObject> objects; // one a line of its output
    QByteArray output;
    QByteArray error;
};

// The program gets exactly these bytes as its arguments: the process's own start would pass
// them through text, which loses bytes that are not UTF-8.
ProgramRun runProgram(const QList<QByteArray>& arguments)
{
    QList<QByteArray> words = {QByteArrayLiteral(KRELLIX_DEMO_PROGRAM)};
    words += arguments;
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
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
        bytes.append(encodeSystemText(argument));
    return runProgram(bytes);
}

class KrellixDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QFileInfo::exists(shortRecording) || !QFileInfo::exists(longRecording))
            GTEST_SKIP() << "the shared recordings are missing";
    }

    const QString shortRecording = sharedRecording("oa_dm1_sample.dm_71");
    const QString longRecording = sharedRecording("oa_bots.dm_71");
};

TEST_F(KrellixDemo, InfoOfEachFile)
{
    const ProgramRun run = runProgram({"info", shortRecording, longRecording});
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    ASSERT_EQ(run.objects.size(), 2);
    const QJsonObject& first = run.objects[0];
    EXPECT_EQ(first["file"].toString(), shortRecording);
    EXPECT_EQ(first["known"].toBool(), true);
    EXPECT_EQ(first["protocol"].toInt(), 71);
    EXPECT_EQ(first["map"].toString(), "oa_dm1");
    EXPECT_EQ(first["recordedBy"].toString(), "KrxRecorder");
    EXPECT_EQ(first["lengthMs"].toInt(), 11300);
    EXPECT_EQ(first["players"].toArray(),
              QJsonArray({QJsonObject{{"client", 0}, {"name", "KrxRecorder"}, {"team", 0}}}));
    EXPECT_EQ(run.objects[1]["lastServerTime"].toInt(), 263550);
}

TEST_F(KrellixDemo, EventsOfEachFile)
{
    const ProgramRun run = runProgram({"events", longRecording, shortRecording});
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    ASSERT_EQ(run.objects.size(), 2);
    const QJsonObject& bots = run.objects[0];
    EXPECT_EQ(bots["error"].toString(), "none");
    EXPECT_EQ(bots["gameName"].toString(), "baseoa");
    int kills = 0;
    int suicides = 0;
    for (const QJsonValue& event : bots["events"].toArray()) {
        kills += event["kind"].toString() == "kill";
        suicides += event["kind"].toString() == "suicide";
    }
    EXPECT_EQ(kills, 87);
    EXPECT_EQ(suicides, 12);
    EXPECT_EQ(bots["events"].toArray()[1].toObject(), (QJsonObject{{"serverTime", 11650},
                                                                   {"matchClock", -1},
                                                                   {"kind", "kill"},
                                                                   {"killer", 3},
                                                                   {"killerName", ""},
                                                                   {"victim", 2},
                                                                   {"victimName", ""},
                                                                   {"meansOfDeath", 7},
                                                                   {"means", "Rocket splash"},
                                                                   {"headshot", false}}));

    const QJsonArray chat = run.objects[1]["events"].toArray();
    ASSERT_EQ(chat.size(), 2);
    EXPECT_EQ(chat[0].toObject(), (QJsonObject{{"serverTime", 3950},
                                               {"matchClock", -1},
                                               {"kind", "chat"},
                                               {"killer", 0},
                                               {"killerName", "KrxRecorder"},
                                               {"text", "^2KRX_DEMO_MARKER_BEGIN"}}));
}

// A name that is not UTF-8 opens the file it names, and the output gives it back as text whose
// system encoding is those bytes.
TEST_F(KrellixDemo, NamesThatAreNotUtf8)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QByteArray path = QFile::encodeName(folder.path()) + "/f\xe9te.dm_71";
    QFile source(shortRecording);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    ASSERT_TRUE(WriteFileData(decodeSystemText(path), source.readAll(), false));
    // Qt cannot name it to clean up.
    const auto removed = qScopeGuard([&] { ::unlink(path.constData()); });

    // Success means the details were known and the events read.
    for (const char* command : {"info", "events"}) {
        SCOPED_TRACE(command);
        const ProgramRun run = runProgram(QList<QByteArray>{command, path});
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.error.toStdString();
        ASSERT_EQ(run.objects.size(), 1);
        EXPECT_EQ(encodeSystemText(run.objects[0]["file"].toString()), path);
    }
}

// A file that is no recording gets its object and a failing exit; a wrong command gets the
// usage on standard error.
TEST_F(KrellixDemo, Failures)
{
    const ProgramRun missing = runProgram({"events", "/nonexistent.dm_84", shortRecording});
    EXPECT_EQ(missing.exitCode, 1);
    ASSERT_EQ(missing.objects.size(), 2);
    EXPECT_EQ(missing.objects[0],
              (QJsonObject{{"file", "/nonexistent.dm_84"}, {"error", "notARecording"}}));
    EXPECT_EQ(missing.objects[1]["error"].toString(), "none");

    const ProgramRun wrong = runProgram({"play", shortRecording});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.objects.isEmpty());
    EXPECT_TRUE(wrong.error.contains("info or events"));

    const ProgramRun help = runProgram(QStringList{"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains("info or events"));
}

} // namespace
} // namespace krellix
