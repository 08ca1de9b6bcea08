/*
 * Runs the krellix-demo commands on real and synthetic recordings and checks what a caller sees:
 * the exit code, the JSON objects and the text on standard error. Each test hands arguments to
 * runProgram and reads the ProgramRun it returns, whose objects stand in the order of the files
 * given. Where the core can read the same file, its result serves as the expected value. The exit
 * codes met here are 0 for success, 1 for a file that is no recording, 2 for a wrong command, 3
 * for damage and 4 for a cut that could not be made.
 */
#include "core/demo/demodetails.h"
#include "core/demo/highlights.h"
#include "core/platform/systemtext.h"
#include "sys/wholefile.h"
#include "tests/demoprogram.h"
#include "tests/demowriter.h"
#include "tests/realrecordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace krellix {
namespace {

// GoogleTest builds a new fixture for each test, so no state passes from one to the next. Tests
// that need a changed recording, or one with files written beside it, work on a copy in a
// temporary folder.
class KrellixDemo : public ::testing::Test
{
protected:
    // Many numbers below belong to these two recordings, so replacing either file means working
    // out the expected values again.
    const QString shortRecording = realRecording("oa_dm1_sample.dm_71");
    const QString longRecording = realRecording("oa_bots.dm_71");
};

TEST_F(KrellixDemo, InfoOfEachFile)
{
    const ProgramRun run = runProgram({"info", shortRecording, longRecording});
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    // An assertion and not an expectation: the lines below index the list, which must not happen
    // when an object is absent.
    ASSERT_EQ(run.objects.size(), 2);
    const QJsonObject& first = run.objects[0];
    EXPECT_EQ(first["file"].toString(), shortRecording);
    EXPECT_EQ(first["known"].toBool(), true);
    EXPECT_EQ(first["protocol"].toInt(), 71);
    EXPECT_EQ(first["map"].toString(), "oa_dm1");
    EXPECT_EQ(first["recordedBy"].toString(), "KrxRecorder");
    EXPECT_EQ(first["lengthMs"].toInt(), 11300);
    EXPECT_FALSE(first["cutOff"].toBool());
    // The array is compared whole, so a further player or an additional key in the object fails
    // the test too.
    EXPECT_EQ(first["players"].toArray(),
              QJsonArray({QJsonObject{{"client", 0}, {"name", "KrxRecorder"}, {"team", 0}}}));
    // The second object belongs to the second argument, which shows that the files are answered in
    // order.
    EXPECT_EQ(run.objects[1]["lastServerTime"].toInt(), 263550);
}

TEST_F(KrellixDemo, EventsOfEachFile)
{
    // The files are given the other way round than in InfoOfEachFile, so objects[0] is now the
    // long recording.
    const ProgramRun run = runProgram({"events", longRecording, shortRecording});
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    ASSERT_EQ(run.objects.size(), 2);
    const QJsonObject& bots = run.objects[0];
    EXPECT_EQ(bots["error"].toString(), "none");
    EXPECT_EQ(bots["gameName"].toString(), "baseoa");
    int kills = 0;
    int suicides = 0;
    for (const QJsonValue& event : bots["events"].toArray()) {
        // The comparison adds 1 when it holds and 0 otherwise, so events of other kinds leave both
        // counts alone.
        kills += event["kind"].toString() == "kill";
        suicides += event["kind"].toString() == "suicide";
    }
    EXPECT_EQ(kills, 87);
    EXPECT_EQ(suicides, 12);
    // One event is compared as a whole object, which fixes its set of keys as well as the values.
    // The names are empty strings here and not left out, while the client numbers still tell the
    // players apart.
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

    // The short recording holds two events, both taken here as chat. The text keeps its colour
    // code, the ^2 in front, and there are no victim or means keys as a kill has.
    const QJsonArray chat = run.objects[1]["events"].toArray();
    ASSERT_EQ(chat.size(), 2);
    EXPECT_EQ(chat[0].toObject(), (QJsonObject{{"serverTime", 3950},
                                               {"matchClock", -1},
                                               {"kind", "chat"},
                                               {"killer", 0},
                                               {"killerName", "KrxRecorder"},
                                               {"text", "^2KRX_DEMO_MARKER_BEGIN"}}));
}

// An ETTV relay's recording is read as a demo is: recorded by the relay's own client, every
// player of the match in it.
TEST_F(KrellixDemo, RelayRecording)
{
    const QString relay = realRecording("etl_adlernest_ettv_part.tv_84");
    const ProgramRun run = runProgram({"info", relay});
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    ASSERT_EQ(run.objects.size(), 1);
    const QJsonObject& info = run.objects[0];
    EXPECT_EQ(info["map"].toString(), "adlernest");
    EXPECT_EQ(info["gameName"].toString(), "legacy");
    // The recorder is client 63, and its name must come out although it is the relay and not
    // somebody playing.
    EXPECT_EQ(info["recordingClient"].toInt(), 63);
    EXPECT_EQ(info["recordedBy"].toString(), "ETLTV");
    EXPECT_EQ(info["players"].toArray().size(), 11);
    EXPECT_EQ(info["firstServerTime"].toInt(), 205350);

    const ProgramRun events = runProgram({"events", relay});
    EXPECT_EQ(events.exitCode, 0) << events.error.toStdString();
    ASSERT_EQ(events.objects.size(), 1);
    EXPECT_EQ(events.objects[0]["error"].toString(), "none");
    // The first event belongs to client 5 and not to the recorder, 63: events come from the
    // players the relay shows.
    EXPECT_EQ(events.objects[0]["events"].toArray().first().toObject()["killer"].toInt(), 5);
}

// The highlights and the scores of a recording, as the core finds them.
TEST_F(KrellixDemo, HighlightsAndScores)
{
    // The core reads the same file in this process, so the test compares the program's JSON with
    // the core's findings. A change in the rules for highlights moves both sides together and does
    // not fail here.
    const demo::DemoEvents events = demo::readDemoEvents(QFile::encodeName(longRecording));
    // Found without its namespace through the argument, whose type lives in demo.
    const QList<demo::Highlight> expected = findHighlights(events, true);
    ASSERT_FALSE(expected.isEmpty());

    const ProgramRun highlights = runProgram({"highlights", longRecording});
    EXPECT_EQ(highlights.exitCode, 0);
    ASSERT_EQ(highlights.objects.size(), 1);
    const QJsonArray found = highlights.objects[0]["highlights"].toArray();
    // The loop uses one index for both lists, so their sizes have to agree before it starts.
    ASSERT_EQ(found.size(), expected.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        const QJsonObject highlight = found[i].toObject();
        // Two kinds are told apart here: whatever is not a spree must be printed as a multikill. A
        // recording with an objective highlight would need a further case.
        EXPECT_EQ(highlight["kind"].toString(),
                  expected[i].kind == demo::HighlightKind::Spree ? "spree" : "multikill");
        EXPECT_EQ(highlight["player"].toInt(), expected[i].player);
        EXPECT_EQ(highlight["kills"].toInt(), expected[i].kills());
        EXPECT_EQ(highlight["startServerTime"].toInt(), expected[i].startServerTime);
        EXPECT_EQ(highlight["endServerTime"].toInt(), expected[i].endServerTime);
        // A highlight refers to one event for each of its kills.
        EXPECT_EQ(highlight["events"].toArray().size(), expected[i].kills());
    }

    // The second file does not exist. The exit code becomes 1 for the whole run, yet the scores of
    // the first file are still printed.
    const ProgramRun scores = runProgram({"scores", longRecording, "/nonexistent.dm_84"});
    EXPECT_EQ(scores.exitCode, 1);
    ASSERT_EQ(scores.objects.size(), 2);
    const QJsonArray players = scores.objects[0]["players"].toArray();
    ASSERT_EQ(players.size(), events.players.size());
    int kills = 0, deaths = 0, suicides = 0;
    for (const QJsonValue& player : players) {
        kills += player["kills"].toInt();
        deaths += player["deaths"].toInt();
        suicides += player["suicides"].toInt();
        // A spree is made of the player's own kills, so it can't be longer than their total.
        EXPECT_LE(player["bestSpree"].toInt(), player["kills"].toInt());
    }
    EXPECT_EQ(kills + suicides, 99); // the console's list: 87 kills and 12 suicides
    EXPECT_EQ(suicides, 12);
    // Each kill and each suicide is one death: 87 + 12 = 99. A death counted twice, or a suicide
    // counted as a kill as well, would upset one of these sums.
    EXPECT_EQ(deaths, 99);
    EXPECT_EQ(scores.objects[1]["error"].toString(), "notARecording");
}

// What the game announced: an event of its own kind, and an objective highlight.
TEST_F(KrellixDemo, AnnouncementsAndObjectives)
{
    SyntheticDemo demo;
    // The place is stored with its article. The target below comes out as "Main Gate" without it,
    // and the sentence puts it back: "Planted at the Main Gate."
    demo.configStrings = {{769, "the Main Gate"}};
    QList<SyntheticSnapshot> snapshots(3);
    // The snapshots lie at 20000, 20050 and 20100 ms. The first has nothing before it to build on,
    // so its deltaBack is 0; the other two refer to the one just before them.
    for (int i = 0; i < 3; ++i) {
        snapshots[i].serverTime = 20000 + i * 50;
        snapshots[i].deltaBack = i == 0 ? 0 : 1;
    }
    snapshots[1].entities = {popupMessage(demo, 400, 0, 0, 0, 2)}; // dynamite planted
    // The same planting told a second time, as text and one snapshot later, to see that both
    // become events but the highlight stays one.
    snapshots[2].commands = {"cpm \"Allies have planted the dynamite!\""};
    QTemporaryDir dir;
    const QString path = dir.filePath("gate.dm_84");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(writeDemoSnapshots(demo, snapshots));
    // Closing flushes what QFile still holds in its buffer, so the program finds the whole demo
    // when it opens the path.
    file.close();

    const ProgramRun events = runProgram({"events", path});
    ASSERT_EQ(events.objects.size(), 1);
    const QJsonArray announced = events.objects[0]["events"].toArray();
    ASSERT_EQ(announced.size(), 2);
    // The time is that of snapshots[1], 20050. The team is the last argument of popupMessage, and
    // killer -1 with an empty name says that no player is named.
    EXPECT_EQ(announced[0].toObject(), (QJsonObject{{"serverTime", 20050},
                                                    {"matchClock", -1},
                                                    {"kind", "announcement"},
                                                    {"killer", -1},
                                                    {"killerName", ""},
                                                    {"what", "planted"},
                                                    {"team", 2},
                                                    {"target", "Main Gate"},
                                                    {"text", "Planted at the Main Gate."}}));
    EXPECT_EQ(announced[1]["text"].toString(), "Allies have planted the dynamite!");

    const ProgramRun highlights = runProgram({"highlights", path});
    ASSERT_EQ(highlights.objects.size(), 1);
    const QJsonArray found = highlights.objects[0]["highlights"].toArray();
    ASSERT_EQ(found.size(), 1);
    // Both announcements go into one highlight: it starts with the first at 20050, ends with the
    // second at 20100, and its events 0 and 1 are the indexes of the two in the list above. It has
    // no player and no kills, and takes its wording from the first.
    EXPECT_EQ(found[0].toObject(), (QJsonObject{{"kind", "objective"},
                                                {"player", -1},
                                                {"playerName", ""},
                                                {"team", 2},
                                                {"kills", 0},
                                                {"startServerTime", 20050},
                                                {"endServerTime", 20100},
                                                {"what", "planted"},
                                                {"target", "Main Gate"},
                                                {"text", "Planted at the Main Gate."},
                                                {"events", QJsonArray({0, 1})}}));
}

// A name that is not UTF-8 opens the file it names, and the output gives it back as text whose
// system encoding is those bytes; a cut keeps them in the name it makes beside the file and in
// the one it is given.
TEST_F(KrellixDemo, NamesThatAreNotUtf8)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // In UTF-8 the byte e9 opens a sequence of three, and the letter t can't continue it. A
    // hexadecimal escape runs on for as long as hexadecimal digits follow, so the letter after it
    // matters: t ends it, an a would not.
    const QByteArray path = QFile::encodeName(folder.path()) + "/f\xe9te.dm_71";
    // The name a cut makes for itself: the demo's name, then the range 0:01 to 0:05 with dashes
    // for the colons, then the suffix.
    const QByteArray beside = QFile::encodeName(folder.path()) + "/f\xe9te_0-01-0-05.dm_71";
    const QByteArray given = QFile::encodeName(folder.path()) + "/c\xff\xfet.dm_71";
    QFile source(shortRecording);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // The bytes go through decodeSystemText to make a QString that still stands for them; the
    // check on "file" below goes back the other way.
    ASSERT_TRUE(WriteFileData(platform::decodeSystemText(path), source.readAll(), false));
    // Qt cannot name them to clean up.
    const auto removed = qScopeGuard([&] {
        // The guard is declared after the folder and so runs before the folder's destructor, which
        // then finds it empty. It also runs when an assertion leaves the test early; unlink on a
        // name not yet made just fails.
        for (const QByteArray& name : {path, beside, given})
            ::unlink(name.constData());
    });

    // Success means the details were known and the events read.
    for (const char* command : {"info", "events"}) {
        SCOPED_TRACE(command);
        // The list type is spelled out to pass the arguments as bytes, so the name takes no detour
        // through QString.
        const ProgramRun run = runProgram(QList<QByteArray>{command, path});
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.error.toStdString();
        ASSERT_EQ(run.objects.size(), 1);
        EXPECT_EQ(platform::encodeSystemText(run.objects[0]["file"].toString()), path);
    }

    // Two runs of the same cut, each paired with the file it must make: the first leaves the name
    // to the program, the second gives one with -o. The second name holds ff and fe, bytes that
    // occur nowhere in UTF-8.
    for (const auto& [arguments, output] :
         {std::pair{QList<QByteArray>{"cut", path, "0:01", "0:05"}, beside},
          std::pair{QList<QByteArray>{"cut", path, "0:01", "0:05", "-o", given}, given}}) {
        const ProgramRun run = runProgram(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.error.toStdString();
        ASSERT_EQ(run.objects.size(), 1);
        EXPECT_EQ(platform::encodeSystemText(run.objects[0]["output"].toString()), output);
        struct stat info;
        // Asks the system for the exact bytes, so a file written under a converted name would not
        // be found.
        ASSERT_EQ(::stat(output.constData(), &info), 0) << output.toStdString();
        EXPECT_EQ(info.st_size, run.objects[0]["bytes"].toInteger());
    }
}

// Names as players write them reach the JSON whole: quotes, control characters and characters
// past ASCII, as the core reads them.
TEST_F(KrellixDemo, WritesEveryCharacterOfANameAsValidJson)
{
    SyntheticDemo demo;
    // A quote and a backslash-free slash, a tab and a bell, characters of two and four UTF-8
    // bytes, and a lone e9 that is not UTF-8. JSON allows neither a bare quote nor a bare control
    // character inside a string, and the four-byte character takes two units in a QString.
    demo.players = {{0, "Say \"gg\" o/", 1},
                    {1, "tab\tbell\x07", 2},
                    {2, "Zo\xc3\xab \xf0\x9f\x98\x80", 1},
                    {3, "caf\xe9", 2}};
    QTemporaryDir dir;
    const QString path = dir.filePath("names.dm_84");
    ASSERT_TRUE(WriteFileData(path, writeDemo(demo), false));
    const demo::DemoDetails details = demo::readDemoDetails(QFile::encodeName(path));
    ASSERT_EQ(details.players.size(), 4);
    // Makes sure that the core kept the quote and, below, the bell. If reading dropped them, the
    // comparison at the end would pass without testing any escaping.
    ASSERT_TRUE(details.players[0].name.contains(u'"'));
    ASSERT_TRUE(details.players[1].name.contains(u'\a'));

    const ProgramRun run = runProgram(QStringList{"info", path});
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    ASSERT_EQ(run.objects.size(), 1) << run.output.toStdString();
    const QJsonArray players = run.objects[0]["players"].toArray();
    ASSERT_EQ(players.size(), details.players.size());
    for (qsizetype i = 0; i < players.size(); ++i)
        EXPECT_EQ(players[i]["name"].toString(), details.players[i].name) << i;
}

// The positions as the tracks hold them, every snapshot or one a spacing at most; a spacing
// that is no number is a mistake in the command.
TEST_F(KrellixDemo, PositionsOfEachFile)
{
    const ProgramRun run = runProgram({"positions", shortRecording, longRecording});
    EXPECT_EQ(run.exitCode, 0) << run.error.toStdString();
    ASSERT_EQ(run.objects.size(), 2);
    const QJsonArray samples = run.objects[0]["samples"].toArray();
    // The recording lasts 11300 ms, and 226 steps of 50 ms with the first snapshot make 227.
    ASSERT_EQ(samples.size(), 227); // every snapshot of the recording
    EXPECT_EQ(samples[0].toObject()["serverTime"].toInt(), 2950);
    EXPECT_EQ(samples[0].toObject()["players"].toArray(),
              QJsonArray({QJsonObject{{"client", 0},
                                      {"x", 1128},
                                      {"y", 1424},
                                      {"z", 72},
                                      {"yaw", 225},
                                      {"team", 0},
                                      {"alive", true},
                                      {"coarse", false}}}));

    const ProgramRun spaced = runProgram({"positions", "--every", "1000", longRecording});
    EXPECT_EQ(spaced.exitCode, 0);
    ASSERT_EQ(spaced.objects.size(), 1);
    // The first snapshot, then each first one at least a second after the last printed.
    QJsonArray expected;
    // Thins the unspaced samples of the first run by the same rule. The spacing counts from the
    // last sample kept and not from a fixed grid: after 5750 comes the first at 6750 or later, and
    // if that is 6800, the next is at 7800 or later.
    for (const QJsonValue& sample : run.objects[1]["samples"].toArray()) {
        const int serverTime = sample.toObject()["serverTime"].toInt();
        if (expected.isEmpty() ||
            serverTime >= expected.last().toObject()["serverTime"].toInt() + 1000)
            expected.append(sample);
    }
    // Keeps the comparison below from passing on nearly empty lists. From 5750 to 263550 ms there
    // is room for at most 258 samples a second apart.
    EXPECT_GT(expected.size(), 200);
    EXPECT_EQ(spaced.objects[0]["samples"].toArray(), expected);

    // A spacing that is no number, an option without its value, and a command without a file.
    for (const QStringList& wrong :
         {QStringList{"positions", "--every", "soon", shortRecording},
          QStringList{"positions", shortRecording, "--every"}, QStringList{"positions"}}) {
        const ProgramRun refused = runProgram(wrong);
        EXPECT_EQ(refused.exitCode, 2) << wrong.join(' ').toStdString();
        // The usage shown is that of the command given, not the general one.
        EXPECT_TRUE(refused.error.contains("usage: krellix-demo positions"));
    }
}

// A file that is no recording gets its object and a failing exit; a wrong command gets the
// usage on standard error.
TEST_F(KrellixDemo, Failures)
{
    // The missing file comes first, to show that the program goes on to the next one after a
    // failure.
    const ProgramRun missing = runProgram({"events", "/nonexistent.dm_84", shortRecording});
    EXPECT_EQ(missing.exitCode, 1);
    ASSERT_EQ(missing.objects.size(), 2);
    // The whole object is compared: a file that is no recording gets its name and the error, and
    // no empty list of events.
    EXPECT_EQ(missing.objects[0],
              (QJsonObject{{"file", "/nonexistent.dm_84"}, {"error", "notARecording"}}));
    EXPECT_EQ(missing.objects[1]["error"].toString(), "none");

    // An unknown command is refused before the file is looked at: there is no object for it, and
    // the message lists the commands there are.
    const ProgramRun wrong = runProgram({"play", shortRecording});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.objects.isEmpty());
    EXPECT_TRUE(wrong.error.contains("info, events, highlights, scores, positions, profile or cut"));

    // Help that was asked for is a success and goes to standard output, while the same list after
    // a mistake goes to standard error.
    const ProgramRun help = runProgram(QStringList{"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains("info, events, highlights, scores, positions, profile or cut"));
}

// What gives no recording gets the same JSON, and a line on standard error that says why.
TEST_F(KrellixDemo, SaysWhyAFileGivesNoRecording)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.dm_84");
    const QString pipe = dir.filePath("pipe.dm_84");
    const QString locked = dir.filePath("locked.dm_84");
    ASSERT_TRUE(WriteFileData(text, QByteArray("not a recording"), false));
    // Opening a pipe to read normally waits until somebody writes to it, and nobody does here. The
    // program has to tell what it is without waiting, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ASSERT_TRUE(WriteFileData(locked, QByteArray("whatever"), false));
    // An empty set takes away every permission. The temporary folder can still remove the file,
    // since that depends on the rights to the folder.
    ASSERT_TRUE(QFile::setPermissions(locked, {}));
    const char* const noRecording =
        "is not a demo recording of a protocol that is read (83, 84, 68 or 71)";
    // Each reason is the end of the expected line, after the program's name and the path. The
    // content of the locked file is no recording either, which is why an administrator gets that
    // reason instead.
    const struct
    {
        QString path;
        const char* reason;
    } cases[] = {
        {dir.filePath("missing.dm_84"), "No such file or directory"},
        {dir.path(), "is a folder, not a recording"},
        {pipe, "is not a regular file"},
        {text, noRecording},
        // The system's administrator reads whatever the permissions say.
        {locked, ::geteuid() == 0 ? noRecording : "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        for (const char* command : {"info", "events"}) {
            const ProgramRun run = runProgram(QStringList{command, c.path});
            EXPECT_EQ(run.exitCode, 1);
            ASSERT_EQ(run.objects.size(), 1);
            EXPECT_EQ(run.objects[0]["file"].toString(), c.path);
            // Standard error is compared whole, so a second line or a warning from elsewhere fails
            // too. The path is expected in the system's encoding.
            EXPECT_EQ(run.error,
                      "krellix-demo: " + QFile::encodeName(c.path) + ": " + c.reason + "\n");
        }
    }
}

// A recording the game stopped writing is read, not failed; a damaged one prints its events up
// to the damage and exits apart from a file that is no recording.
TEST_F(KrellixDemo, RecordingsCutOffOrDamaged)
{
    QFile whole(longRecording);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QTemporaryDir dir;
    // Returns the full path, and the file is closed as the lambda ends, before the program reads
    // it. The check has to be EXPECT_TRUE: a failed ASSERT_TRUE returns without a value, which
    // does not compile in a function that returns one.
    const auto writeFile = [&](const QString& name, const QByteArray& content) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };

    // The first 100000 bytes, as if writing had stopped there. That counts as a success with
    // cutOff set and no error.
    const ProgramRun cut = runProgram({"events", writeFile("cut.dm_71", bytes.left(100000))});
    EXPECT_EQ(cut.exitCode, 0);
    ASSERT_EQ(cut.objects.size(), 1);
    EXPECT_EQ(cut.objects[0]["error"].toString(), "none");
    EXPECT_TRUE(cut.objects[0]["cutOff"].toBool());
    // Where the last complete record ends. The damaged file below is built from this offset, so
    // that its undamaged part is exactly what was read here.
    const qint64 lastWholeRecordEnd = cut.objects[0]["readTo"].toInteger();
    // Less than 16384 bytes may be left unread, so the offset lies between 83617 and 100000.
    // Reading that gave up much earlier would fail here.
    EXPECT_GT(lastWholeRecordEnd, 100000 - 16384);
    EXPECT_LE(lastWholeRecordEnd, 100000);
    EXPECT_FALSE(cut.objects[0]["events"].toArray().isEmpty());

    // Its details are those up to the last whole record, and it is cut as any other.
    const ProgramRun info = runProgram({"info", dir.filePath("cut.dm_71")});
    EXPECT_EQ(info.exitCode, 0);
    ASSERT_EQ(info.objects.size(), 1);
    EXPECT_TRUE(info.objects[0]["known"].toBool());
    EXPECT_TRUE(info.objects[0]["cutOff"].toBool());
    EXPECT_EQ(info.objects[0]["map"].toString(), "oa_dm1");
    // Both commands have to stop at the same record, so they agree on the last time.
    EXPECT_EQ(info.objects[0]["lastServerTime"], cut.objects[0]["lastServerTime"]);
    const ProgramRun cutOfIt = runProgram(
        {"cut", dir.filePath("cut.dm_71"), "0:10", "0:20", "-o", dir.filePath("p.dm_71")});
    EXPECT_EQ(cutOfIt.exitCode, 0) << cutOfIt.error.toStdString();
    ASSERT_EQ(cutOfIt.objects.size(), 1);
    EXPECT_TRUE(cutOfIt.objects[0]["written"].toBool());

    // After the last whole record, one whose length no message has.
    const QString damaged = writeFile("damaged.dm_71", bytes.left(lastWholeRecordEnd) +
                                                           QByteArray::fromHex("00100000"
                                                                               "70110100") +
                                                           bytes.right(8));
    // A sound file follows the damaged one: the exit code is still 3, and both get their object.
    const ProgramRun hurt = runProgram({"events", damaged, longRecording});
    EXPECT_EQ(hurt.exitCode, 3);
    ASSERT_EQ(hurt.objects.size(), 2);
    EXPECT_EQ(hurt.objects[0]["error"].toString(), "damaged");
    // Damage and a cut-off end exclude each other here: this file goes on after the bad record,
    // the other simply stopped.
    EXPECT_FALSE(hurt.objects[0]["cutOff"].toBool());
    EXPECT_EQ(hurt.objects[0]["readTo"].toInteger(), lastWholeRecordEnd);
    // Up to readTo the two files have the same bytes, so their events must be the same.
    EXPECT_EQ(hurt.objects[0]["events"], cut.objects[0]["events"]);
    EXPECT_EQ(hurt.error, "krellix-demo: " + QFile::encodeName(damaged) + ": damaged at byte " +
                              QByteArray::number(lastWholeRecordEnd) +
                              ", after 0:51: what lies "
                              "before it is printed\n");

    // With a damaged file and a missing one in the same run, the code for the missing one wins: 1
    // and not 3.
    EXPECT_EQ(runProgram({"events", damaged, "/nonexistent.dm_84"}).exitCode, 1);

    // A message garbled in the middle: the details read, the cut across it does not.
    QByteArray garbled = bytes;
    // Replaces 400 bytes by as many, so what follows keeps its place in the file.
    garbled.replace(80000, 400, QByteArray(400, '\xff'));
    const QString inside = writeFile("inside.dm_71", garbled);
    // The damage lies inside this range: the first 100000 bytes reach only about 0:51, so byte
    // 80000 comes well before 3:00.
    const ProgramRun across = runProgram({"cut", inside, "0:10", "3:00"});
    EXPECT_EQ(across.exitCode, 3);
    ASSERT_EQ(across.objects.size(), 1);
    EXPECT_EQ(across.objects[0]["error"].toString(), "damaged");
    // The message names the end of the range, because a cut needs all up to there to be readable.
    // Nothing is written, not even the part before the damage.
    EXPECT_EQ(across.error, "krellix-demo: " + QFile::encodeName(inside) +
                                ": damaged before 3:00, the end of the range, so no cut was "
                                "written\n");
}

// A cut goes beside the demo under the name of its range, or where -o says, never over a file.
TEST_F(KrellixDemo, CutsAPartOfADemo)
{
    QTemporaryDir dir;
    const QString demo = dir.filePath("bots.dm_71");
    // Cuts land beside their demo, so a copy keeps them out of the folder of the real recordings,
    // and the listing at the end can name each file.
    ASSERT_TRUE(QFile::copy(longRecording, demo));

    const ProgramRun first = runProgram({"cut", demo, "1:00", "1:30"});
    EXPECT_EQ(first.exitCode, 0) << first.error.toStdString();
    ASSERT_EQ(first.objects.size(), 1);
    const QJsonObject& written = first.objects[0];
    const QString name = dir.filePath("bots_1-00-1-30.dm_71");
    EXPECT_EQ(written["file"].toString(), demo);
    EXPECT_EQ(written["error"].toString(), "none");
    EXPECT_EQ(written["output"].toString(), name);
    EXPECT_TRUE(written["written"].toBool());
    // The demo's first snapshot is at 5750 ms: the range is 65750 to 95750, and these are the
    // first and last snapshots inside it.
    EXPECT_EQ(written["firstServerTime"].toInteger(), 65800);
    EXPECT_EQ(written["lastServerTime"].toInteger(), 95700);
    // The size reported must be that of the finished file on disk.
    EXPECT_EQ(QFileInfo(name).size(), written["bytes"].toInteger());
    // Reads the cut back as a recording of its own: its first and last times must be the ones the
    // program reported.
    const demo::DemoDetails details = demo::readDemoDetails(QFile::encodeName(name));
    EXPECT_EQ(details.firstServerTime, 65800);
    EXPECT_EQ(details.lastServerTime, 95700);

    // The same range in another form: plain numbers are server times in milliseconds, while 1:00
    // counts from the first snapshot. 5750 + 60000 = 65750 and 5750 + 90000 = 95750. The range
    // gives the same name, which is taken by now, so the file gets " (2)".
    const ProgramRun again = runProgram({"cut", demo, "65750", "95750"});
    EXPECT_EQ(again.exitCode, 0);
    ASSERT_EQ(again.objects.size(), 1);
    const QString second = dir.filePath("bots_1-00-1-30 (2).dm_71");
    EXPECT_EQ(again.objects[0]["output"].toString(), second);
    QFile a(name), b(second);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The same range must give the same bytes, however it was written on the command line.
    EXPECT_EQ(a.readAll(), b.readAll());

    // A name given with -o is taken literally: when it exists the cut fails with 4, and no free
    // name is looked for as it is without -o.
    const ProgramRun taken = runProgram({"cut", demo, "0:10", "0:20", "-o", second});
    EXPECT_EQ(taken.exitCode, 4);
    ASSERT_EQ(taken.objects.size(), 1);
    EXPECT_FALSE(taken.objects[0]["written"].toBool());
    EXPECT_TRUE(taken.error.contains("File exists")) << taken.error.toStdString();
    // The two cuts were equal before, so the first one's size shows that the refused cut neither
    // emptied nor replaced the second.
    EXPECT_EQ(QFileInfo(second).size(), QFileInfo(name).size());

    const ProgramRun outside = runProgram({"cut", demo, "10:00", "11:00"});
    EXPECT_EQ(outside.exitCode, 4);
    ASSERT_EQ(outside.objects.size(), 1);
    // No output key and no written key: the range was found empty before there was a file to speak
    // of.
    EXPECT_EQ(outside.objects[0], (QJsonObject{{"file", demo}, {"error", "emptyRange"}}));
    // The length is 263550 - 5750 = 257800 ms, that is 4 minutes and 17.8 seconds, shown without
    // the fraction as 4:17. The range is repeated as it was typed.
    EXPECT_EQ(outside.error, "krellix-demo: " + QFile::encodeName(demo) +
                                 ": nothing to play between 10:00 and 11:00 (the recording lasts "
                                 "4:17), so no cut was written\n");

    const ProgramRun missing = runProgram({"cut", dir.filePath("none.dm_71"), "0:10", "0:20"});
    EXPECT_EQ(missing.exitCode, 1);
    ASSERT_EQ(missing.objects.size(), 1);
    // A missing demo is reported as by the other commands, with 1, and not with the 4 of a cut
    // that failed.
    EXPECT_EQ(missing.objects[0]["error"].toString(), "notARecording");

    // In order: 60 seconds, where 59 is the most after a minute, a time that is no number, a range
    // without an end, -o without a name, and an unknown option. Each is refused with the usage and
    // without an object.
    for (const QStringList& mistake :
         {QStringList{"cut", demo, "1:60", "2:00"}, QStringList{"cut", demo, "soon", "2:00"},
          QStringList{"cut", demo, "1:00"}, QStringList{"cut", demo, "1:00", "2:00", "-o"},
          QStringList{"cut", demo, "1:00", "2:00", "--fast"}}) {
        const ProgramRun run = runProgram(mistake);
        EXPECT_EQ(run.exitCode, 2) << mistake.join(' ').toStdString();
        EXPECT_TRUE(run.objects.isEmpty());
        EXPECT_TRUE(run.error.startsWith("usage: krellix-demo cut"));
    }
    // The copy and the two good cuts are what is left. Hidden entries are listed too, so a
    // temporary file left behind by one of the refused cuts would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"bots.dm_71", "bots_1-00-1-30 (2).dm_71", "bots_1-00-1-30.dm_71"}));
}

} // namespace
} // namespace krellix
