#include "core/demo/demodetails.h"
#include "core/demo/demoprotocol.h"
#include "core/demo/demorecordfile.h"
#include "core/demo/recordwalker.h"
#include "core/demo/snapshottimes.h"
#include "tests/demowriter.h"
#include "tests/realrecordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <stop_token>

namespace krellix {

void PrintTo(const demo::DemoDetails& details, std::ostream* os)
{
    *os << (details.known ? "known" : "unknown") << " protocol " << details.protocol << " map "
        << details.map.toStdString() << " by " << details.recordingClient << " "
        << details.recordedBy.toStdString() << " players " << details.players.size() << " times "
        << details.firstServerTime << ".." << details.lastServerTime
        << (details.cutOff ? " cut off" : "") << " at "
        << details.recordedAt.toString(Qt::ISODateWithMs).toStdString();
}

namespace {

// DemoFolder stamps this on its files and expectedDetails() expects it back as recordedAt. The Z
// pins it to UTC, whatever the machine's time zone.
const QDateTime RecordedAt = QDateTime::fromString("2024-05-01T12:00:00Z", Qt::ISODate);

// Demo files in a temporary folder, each with a known modification time.
class DemoFolder
{
public:
    QByteArray write(const QByteArray& bytes, const QString& name = "demo.dm_84")
    {
        QFile file(dir_.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
        EXPECT_TRUE(file.flush());
        EXPECT_TRUE(file.setFileTime(RecordedAt, QFileDevice::FileModificationTime));
        return QFile::encodeName(file.fileName());
    }
    demo::DemoDetails read(const QByteArray& bytes) { return demo::readDemoDetails(write(bytes)); }
    QByteArray path(const QString& name) const { return QFile::encodeName(dir_.filePath(name)); }

private:
    // Deletes the folder when the object goes, so paths from write() are good only as long as the
    // DemoFolder lives.
    QTemporaryDir dir_;
};

// What a reader must find in a recording the writer made of `demo`.
demo::DemoDetails expectedDetails(const SyntheticDemo& demo)
{
    demo::DemoDetails details;
    details.known = true;
    details.protocol = demo.protocol;
    details.map = QString::fromUtf8(demo.map);
    details.serverName = QString::fromUtf8(demo.serverName);
    details.gameName = QString::fromUtf8(demo.gameName);
    details.modFolder = QString::fromUtf8(demo.modFolder);
    details.modVersion = QString::fromUtf8(demo.version);
    details.recordingClient = demo.recordingClient;
    for (const SyntheticPlayer& player : demo.players) {
        details.players.append({player.clientNumber, QString::fromUtf8(player.name), player.team});
        if (player.clientNumber == demo.recordingClient)
            details.recordedBy = QString::fromUtf8(player.name);
    }
    if (!demo.serverTimes.isEmpty()) {
        details.firstServerTime = demo.serverTimes.first();
        details.lastServerTime = demo.serverTimes.last();
    }
    details.cutOff = !demo.endMarker;
    details.recordedAt = RecordedAt;
    return details;
}

// What the reader must find in `demo`'s recording cut off after its game state and its first
// `snapshots` snapshots, inside the record that follows them or between the two.
demo::DemoDetails expectedWhenCut(SyntheticDemo demo, qsizetype snapshots)
{
    demo.serverTimes = demo.serverTimes.first(snapshots);
    demo.endMarker = false;
    return expectedDetails(demo);
}

// Where each record starts, the end marker's place last.
QList<qsizetype> recordStarts(const QByteArray& bytes)
{
    QList<qsizetype> starts;
    for (qsizetype at = 0; at + 8 <= bytes.size();) {
        starts.append(at);
        // A record is an eight-byte header, with the length of its message at offset 4 in
        // little-endian order, and then the message: a length of 100 at place 0 puts the next
        // record at 108. The end marker's length reads as negative, which ends the walk after its
        // place has been noted. Without a marker the last entry is the last record.
        const qint32 length = qFromLittleEndian<qint32>(bytes.constData() + at + 4);
        if (length < 0)
            break;
        at += 8 + length;
    }
    return starts;
}

void setLength(QByteArray& bytes, qsizetype recordStart, quint32 length)
{
    // The unsigned parameter lets 0x80000000 through, which reads back as a negative qint32. The
    // message itself stays as long as it was.
    qToLittleEndian(length, bytes.data() + recordStart + 4);
}

SyntheticDemo severalTeams()
{
    SyntheticDemo demo;
    demo.protocol = 83;
    demo.players = {
        {0, "^1Axis^7One", 1}, {3, "Allied", 2}, {5, "J\xc3\xbcrgen", 3}, {63, "Last", 1}};
    demo.recordingClient = 3;
    demo.serverTimes = {500, 550, 600, 650, 700, 750, 800, 850, 900, 950, 1000};
    return demo;
}

SyntheticDemo arena(int protocol)
{
    SyntheticDemo demo;
    demo.protocol = protocol;
    demo.gameName = "baseq3";
    demo.modFolder = "";
    demo.players = {{0, "Sarge", 0}, {1, "Recorder", 0}};
    demo.recordingClient = 1;
    return demo;
}

SyntheticDemo withLongMessages(SyntheticDemo demo)
{
    demo.serverTimes = {1000, 2000};
    demo.fileSize = 50000; // snapshot messages of some 20,000 bytes
    return demo;
}

struct Case
{
    const char* name;
    SyntheticDemo demo;
    std::function<void(QByteArray&)> damage; // applied to the written bytes
    bool known;
    int snapshotsBeforeTheCut = -1; // when the damage cuts the recording off
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class ReadDemoDetails : public testing::TestWithParam<Case>
{
};

TEST_P(ReadDemoDetails, FindsWhatTheRecordingHolds)
{
    const Case& c = GetParam();
    QByteArray bytes = writeDemo(c.demo);
    if (c.damage)
        c.damage(bytes);
    DemoFolder folder;
    demo::DemoDetails expected;
    if (c.known && c.snapshotsBeforeTheCut >= 0)
        expected = expectedWhenCut(c.demo, c.snapshotsBeforeTheCut);
    else if (c.known)
        expected = expectedDetails(c.demo);
    EXPECT_EQ(folder.read(bytes), expected);
}

const auto noEndMarker = [] {
    SyntheticDemo demo;
    demo.endMarker = false;
    return demo;
};

const auto withoutSnapshots = [] {
    SyntheticDemo demo;
    demo.serverTimes = {};
    return demo;
};

const auto wrongProtocol = [] {
    SyntheticDemo demo;
    demo.protocol = 43;
    return demo;
};

INSTANTIATE_TEST_SUITE_P(
    SyntheticDemos, ReadDemoDetails,
    testing::Values(
        Case{"Territory", SyntheticDemo(), nullptr, true},
        Case{"SeveralPlayersAndTeams", severalTeams(), nullptr, true},
        Case{"ArenaProtocol68", arena(68), nullptr, true},
        Case{"ArenaProtocol71", arena(71), nullptr, true},
        Case{"CutOffBetweenRecords", noEndMarker(), nullptr, true},
        Case{"NoSnapshot", withoutSnapshots(), nullptr, true},
        Case{"TerritoryLongMessages", withLongMessages(SyntheticDemo()), nullptr, true},
        Case{"ArenaMessageTooLong", withLongMessages(arena(68)), nullptr, false},
        Case{"WrongProtocol", wrongProtocol(), nullptr, false},
        Case{"Empty", SyntheticDemo(), [](QByteArray& bytes) { bytes.clear(); }, false},
        Case{"Garbage", SyntheticDemo(),
             [](QByteArray& bytes) {
                 QRandomGenerator random(84);
                 for (char& byte : bytes)
                     byte = char(random.generate());
             },
             false},
        Case{"GarbageGameState", SyntheticDemo(),
             [](QByteArray& bytes) {
                 QRandomGenerator random(71);
                 for (qsizetype i = 8; i < recordStarts(bytes)[1]; ++i)
                     bytes[i] = char(random.generate());
             },
             false},
        Case{"HugeFirstLength", SyntheticDemo(),
             [](QByteArray& bytes) { setLength(bytes, 0, 0x7fffffff); }, false},
        Case{"HugeLaterLength", SyntheticDemo(),
             [](QByteArray& bytes) { setLength(bytes, recordStarts(bytes)[2], 0x80000000); },
             false},
        // As the game leaves a file it stopped writing inside that record.
        Case{"LengthPastTheEnd", SyntheticDemo(),
             [](QByteArray& bytes) { setLength(bytes, recordStarts(bytes)[3], 3000); }, true, 2}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A recording cut anywhere, as a game that stops while recording leaves it, tells its details
// up to its last whole record and that it was cut off; only one cut inside its game state
// tells nothing.
void expectDetailsWhenCut(const SyntheticDemo& demo, qsizetype fromByte)
{
    const QByteArray bytes = writeDemo(demo);
    const QList<qsizetype> starts = recordStarts(bytes); // the end marker's last
    DemoFolder folder;
    for (qsizetype cut = fromByte; cut < bytes.size(); ++cut) {
        // The records that end at the cut or before it.
        const qsizetype whole =
            std::upper_bound(starts.begin() + 1, starts.end(), cut) - (starts.begin() + 1);
        const demo::DemoDetails expected =
            whole >= 1 ? expectedWhenCut(demo, whole - 1) : demo::DemoDetails();
        EXPECT_EQ(folder.read(bytes.left(cut)), expected) << "cut at " << cut;
    }
}

class ReadDemoDetailsCut : public testing::TestWithParam<SyntheticDemo>
{
};

TEST_P(ReadDemoDetailsCut, Anywhere)
{
    expectDetailsWhenCut(GetParam(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryProtocol, ReadDemoDetailsCut,
                         testing::Values(arena(68), arena(71), severalTeams(), SyntheticDemo()),
                         [](const testing::TestParamInfo<SyntheticDemo>& info) {
                             return "Protocol" + std::to_string(info.param.protocol);
                         });

// A recording long enough that its last snapshot is looked for at its end: the first record and
// the last two leave most of it unread.
SyntheticDemo longDemo()
{
    SyntheticDemo demo;
    demo.serverTimes = serverTimesFrom(10000, 300, 50);
    demo.fileSize = 2 * demo::DemoRecordFile::tailSpan(demo::LargestMessage);
    return demo;
}

// A long recording put together by hand, and what the walk over all its records finds in it.
struct EndCase
{
    const char* name;
    QByteArray bytes;
    demo::DemoDetails expected;
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

EndCase soundEnd()
{
    return {"Sound", writeDemo(longDemo()), expectedDetails(longDemo())};
}

EndCase cutOffBetweenRecords()
{
    SyntheticDemo demo = longDemo();
    demo.endMarker = false;
    return {"CutOffBetweenRecords", writeDemo(demo), expectedDetails(demo)};
}

EndCase cutOffInsideTheLastRecord()
{
    QByteArray bytes = writeDemo(longDemo());
    bytes.chop(8 + 100); // the end marker and the last message's end
    return {"CutOffInsideTheLastRecord", bytes,
            expectedWhenCut(longDemo(), longDemo().serverTimes.size() - 1)};
}

// The last message's unused bytes end in what reads as two whole snapshot records of their own,
// the second ending right where the end marker starts: the snapshot found must still be the
// real one.
EndCase recordsInsideTheLastMessage()
{
    const SyntheticDemo demo = longDemo();
    QByteArray bytes = writeDemo(demo);
    const QByteArray inner =
        writeSnapshotRecord(demo, 999998, 4241) + writeSnapshotRecord(demo, 999999, 4242);
    const qsizetype markerAt = recordStarts(bytes).last();
    // Exchanges bytes for as many others, so the last record's length and the file's size stay
    // right and a walk from the start steps over both inner records.
    bytes.replace(markerAt - inner.size(), inner.size(), inner);
    return {"RecordsInsideTheLastMessage", bytes, expectedDetails(demo)};
}

// The game's last messages held server commands and no snapshot.
EndCase lastRecordsWithoutSnapshot(int count)
{
    SyntheticDemo demo = longDemo();
    demo.endMarker = false;
    QByteArray bytes = writeDemo(demo);
    for (int i = 0; i < count; ++i)
        bytes += writeCommandRecord(demo, 1000 + i);
    bytes += QByteArray(8, '\xff');
    // Only the last eight records are looked at: with none a snapshot, the first one counts.
    if (count >= 8)
        demo.serverTimes = {demo.serverTimes.first()};
    demo.endMarker = true;
    return {count >= 8 ? "NoSnapshotInTheLastEight" : "LastRecordsWithoutSnapshot", bytes,
            expectedDetails(demo)};
}

EndCase bytesAfterTheEndMarker()
{
    return {"BytesAfterTheEndMarker", writeDemo(longDemo()) + QByteArray(300, '\x07'),
            expectedDetails(longDemo())};
}

class ReadDemoDetailsFromTheEnd : public testing::TestWithParam<EndCase>
{
};

TEST_P(ReadDemoDetailsFromTheEnd, FindsWhatTheWalkFinds)
{
    DemoFolder folder;
    EXPECT_EQ(folder.read(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(LongDemos, ReadDemoDetailsFromTheEnd,
                         testing::Values(soundEnd(), cutOffBetweenRecords(),
                                         cutOffInsideTheLastRecord(), recordsInsideTheLastMessage(),
                                         lastRecordsWithoutSnapshot(2),
                                         lastRecordsWithoutSnapshot(9), bytesAfterTheEndMarker()),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ReadDemoDetailsFromTheEnd, CutAnywhereInTheLastRecords)
{
    const SyntheticDemo demo = longDemo();
    const QList<qsizetype> starts = recordStarts(writeDemo(demo));
    // The first cut falls right at the start of the second last snapshot: 299 of the 302 places
    // precede it, the game state and 298 snapshots, so the last time is 10000 + 297 * 50 = 24850.
    expectDetailsWhenCut(demo, starts[starts.size() - 3]); // the last two records and the marker
}

SyntheticDemo fourMegabytes()
{
    SyntheticDemo demo;
    demo.serverTimes = serverTimesFrom(10000, 4000, 50);
    demo.fileSize = 4 * 1024 * 1024;
    return demo;
}

// A game state so large that the first read ends inside the first snapshot's message (of about
// 1 KB), after its first fields.
SyntheticDemo firstSnapshotPastTheFirstRead()
{
    constexpr qsizetype FirstRead = 8 + demo::LargestMessage;
    SyntheticDemo demo = fourMegabytes();
    const auto gameStateEnd = [](SyntheticDemo probe) {
        // With no snapshots the second place is the end marker's, which is where the game state
        // ends.
        probe.serverTimes.clear();
        return recordStarts(writeDemo(probe))[1];
    };
    int fewer = 0;
    int more = 4000;
    // Halves the range while two rules hold: with fewer baselines the game state ends over 300
    // bytes before the first read does, with more it is taken not to. It stops when the two are
    // neighbours.
    while (more - fewer > 1) {
        demo.baselines = (fewer + more) / 2;
        (gameStateEnd(demo) < FirstRead - 300 ? fewer : more) = demo.baselines;
    }
    // baselines still holds the last value tried, which may be the one too many. The check that
    // follows also fails if 4000 baselines were not enough to get near the limit.
    demo.baselines = fewer;
    EXPECT_GT(gameStateEnd(demo), FirstRead - 600);
    return demo;
}

// The first record's read and one at the end, however long the recording.
TEST(ReadDemoDetailsFromTheEnd, ReadsTwiceOnly)
{
    for (const SyntheticDemo& demo : {fourMegabytes(), firstSnapshotPastTheFirstRead()}) {
        DemoFolder folder;
        demo::RecordWalker walker(folder.write(writeDemo(demo)));
        demo::MessageParts gameState;
        ASSERT_TRUE(walker.start(gameState));
        const std::optional<demo::SnapshotTimes> times = readSnapshotTimes(walker, {});
        ASSERT_TRUE(times);
        EXPECT_EQ(times->first, demo.serverTimes.first());
        EXPECT_EQ(times->last, demo.serverTimes.last());
        EXPECT_EQ(walker.file().reads(), 2) << "game state of " << walker.readTo() << " bytes";
    }
}

TEST(ReadDemoDetailsFromTheEnd, StopsWhenAsked)
{
    DemoFolder folder;
    const QByteArray path = folder.write(writeDemo(longDemo()));
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(demo::readDemoDetails(path, stop.get_token()), demo::DemoDetails());
    EXPECT_TRUE(demo::readDemoDetails(path).known);
}

TEST(ReadDemoDetails, NamesInEitherEncoding)
{
    SyntheticDemo demo;
    demo.players = {{0, "J\xc3\xbcrgen", 1}, {1, "\xe9lan", 2}};
    DemoFolder folder;
    const demo::DemoDetails details = folder.read(writeDemo(demo));
    ASSERT_EQ(details.players.size(), 2);
    EXPECT_EQ(details.players[0].name, QString::fromUtf8("J\xc3\xbcrgen"));
    EXPECT_EQ(details.players[1].name, QString::fromLatin1("\xe9lan"));
}

TEST(ReadDemoDetails, OnlyRegularFiles)
{
    DemoFolder folder;
    ASSERT_TRUE(QDir().mkdir(QString::fromLocal8Bit(folder.path("folder.dm_84"))));
    // Nobody writes to the pipe: a reader that waited for it would hang here.
    ASSERT_EQ(::mkfifo(folder.path("pipe.dm_84").constData(), 0600), 0);
    for (const char* name : {"folder.dm_84", "pipe.dm_84", "missing.dm_84"})
        EXPECT_EQ(demo::readDemoDetails(folder.path(name)), demo::DemoDetails()) << name;
}

// The real recording described in tests/data/README.md.
TEST(ReadDemoDetails, SharedRecording)
{
    const QString path = realRecording("oa_dm1_sample.dm_71");

    const demo::DemoDetails details = demo::readDemoDetails(QFile::encodeName(path));
    EXPECT_TRUE(details.known);
    EXPECT_EQ(details.protocol, 71);
    EXPECT_EQ(details.map, "oa_dm1");
    EXPECT_EQ(details.serverName, "noname");
    EXPECT_EQ(details.gameName, "baseoa");
    EXPECT_EQ(details.modFolder, "");
    EXPECT_EQ(details.modVersion,
              "ioq3 1.36+u20221123.70d07d9+dfsg-1/Debian linux-x86_64 Jan  8 2023");
    EXPECT_EQ(details.recordingClient, 0);
    EXPECT_EQ(details.recordedBy, "KrxRecorder");
    EXPECT_EQ(details.players, QList<demo::DemoPlayer>({{0, "KrxRecorder", 0}}));
    EXPECT_EQ(details.firstServerTime, 2950);
    EXPECT_EQ(details.lastServerTime, 14250);
    EXPECT_EQ(details.lengthMs(), 11300);
    EXPECT_EQ(details.recordedAt, QFileInfo(path).lastModified());
}

// Four minutes of play: its last snapshot is found at its end.
TEST(ReadDemoDetails, SharedLongRecording)
{
    const QString path = realRecording("oa_bots.dm_71");

    const demo::DemoDetails details = demo::readDemoDetails(QFile::encodeName(path));
    EXPECT_EQ(details.map, "oa_dm1");
    EXPECT_EQ(details.recordedBy, "KrxRecorder");
    EXPECT_EQ(details.firstServerTime, 5750);
    EXPECT_EQ(details.lastServerTime, 263550);

    demo::RecordWalker walker(QFile::encodeName(path));
    demo::MessageParts gameState;
    ASSERT_TRUE(walker.start(gameState));
    ASSERT_TRUE(readSnapshotTimes(walker, {}));
    EXPECT_EQ(walker.file().reads(), 2);
}

} // namespace
} // namespace krellix
