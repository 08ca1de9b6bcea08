#include "core/demo/democutter.h"
#include "core/demo/demodetails.h"
#include "core/demo/demoevents.h"
#include "core/demo/demomods.h"
#include "core/demo/demorecordfile.h"
#include "core/demo/evententity.h"
#include "core/demo/infostring.h"
#include "core/demo/recordwalker.h"
#include "core/demo/wholegamestate.h"
#include "tests/demowriter.h"
#include "tests/realrecordings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace krellix {
namespace {

using namespace demo;

// Every snapshot of a recording the game would show, with everything it holds, read back by
// the engine's rules; the game state first.
struct WholeRecording
{
    std::optional<WholeGameState> state;
    std::vector<WholeFrame> frames;
    QList<QByteArray> commands; // every server command once, in order
    bool numberedOn = true;     // each new command numbered one past the one before
    bool sound = false;         // read to its end marker without a broken message
};

// Takes a recording's parts into a WholeRecording: the first game state, then every command
// and snapshot.
class WholeRecordingParts final : public MessageParts
{
public:
    explicit WholeRecordingParts(WholeRecording& whole) : whole_(whole) {}

    Step gameStateStarts(const Protocol& protocol) override
    {
        if (whole_.state)
            return Step::Finished;
        snapshots_.emplace(protocol);
        return Step::On;
    }
    void baseline(DemoMessage& message, const Protocol&, int number) override
    {
        snapshots_->readBaseline(message, number);
    }
    Step gameState(const GameStateParts& parts) override
    {
        whole_.state = wholeGameStateOf(parts);
        lastCommand_ = parts.commandSequence;
        return Step::On;
    }
    void command(qint32 sequence, QByteArrayView text) override
    {
        whole_.commands.append(text.toByteArray());
        if (sequence > lastCommand_ + 1)
            whole_.numberedOn = false;
        lastCommand_ = sequence;
    }
    Step snapshot(DemoMessage& message, const SnapshotStart& start) override
    {
        if (const WholeFrame* frame = snapshots_->read(message, start))
            whole_.frames.push_back(*frame);
        return Step::On;
    }

private:
    WholeRecording& whole_;
    std::optional<WholeSnapshots> snapshots_;
    qint32 lastCommand_ = 0;
};

WholeRecording readWhole(const QByteArray& path)
{
    WholeRecording whole;
    RecordWalker walker(path);
    WholeRecordingParts parts(whole);
    if (walker.start(parts))
        whole.sound = walker.walk(parts, {}) == WalkEnd::EndMarker;
    return whole;
}

class CutFiles : public ::testing::Test
{
protected:
    QByteArray write(const QByteArray& bytes, const QString& name = "cut.dm_84")
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return QFile::encodeName(path);
    }

    QTemporaryDir dir_;
};

QList<DemoEvent> eventsBetween(const QList<DemoEvent>& events, qint32 from, qint32 to)
{
    QList<DemoEvent> kept;
    for (const DemoEvent& event : events) {
        if (event.serverTime >= from && event.serverTime <= to)
            kept.append(event);
    }
    return kept;
}

// The original's event entities that the cut may leave out of a snapshot: those its snapshot
// before the range held, as every snapshot since has held them. The game fires an event
// entity's event in the first snapshot it sees the entity in, so writing them would show their
// events again at the cut's start.
class EventsShownBefore
{
public:
    explicit EventsShownBefore(const WholeGameState& state)
        : typeField_(state.protocol->eventFields[EventEntity::Type]),
          eventBase_(modFacts(state.protocol->number,
                              infoValue(state.configStrings.at(ServerInfoString), "gamename"))
                         .eventBase)
    {
    }

    // Before the range: the event entities of the original's latest snapshot.
    void seen(const WholeFrame& frame)
    {
        held_.clear();
        for (const WholeEntity& entity : frame.entities) {
            WholeEntity::Fields::Dense fields;
            entity.fields.unpack(fields);
            if (int(fields[typeField_]) > eventBase_)
                held_[entity.number] = entity;
        }
    }

    // In the range: `original` as the cut may show it, given what the cut shows. Those the
    // cut writes, or that change, are no longer left out.
    WholeFrame expected(const WholeFrame& original, const WholeFrame& shown)
    {
        WholeFrame expected = original;
        expected.entities.clear();
        std::map<int, WholeEntity> still;
        for (const WholeEntity& entity : original.entities) {
            const auto held = held_.find(entity.number);
            const bool inCut = std::any_of(
                shown.entities.begin(), shown.entities.end(),
                [&](const WholeEntity& written) { return written.number == entity.number; });
            if (held != held_.end() && held->second == entity && !inCut)
                still.insert(*held);
            else
                expected.entities.push_back(entity);
        }
        held_.swap(still);
        return expected;
    }

private:
    int typeField_;
    int eventBase_;
    std::map<int, WholeEntity> held_;
};

// Everything the cut holds is what the original held over its range: each snapshot whole, with
// its message number and server time, but for events already shown before the range; and
// every event, no more.
void expectSameRange(const QByteArray& original, const QByteArray& cutPath, const DemoCut& cut)
{
    const WholeRecording before = readWhole(original);
    const WholeRecording after = readWhole(cutPath);
    ASSERT_TRUE(after.sound);
    // A recording may miss commands (the shared one does, after its game state); a cut misses
    // none the original has.
    EXPECT_TRUE(after.numberedOn || !before.numberedOn) << "the game would miss a server command";
    EventsShownBefore lingering(*before.state);
    std::size_t shown = 0;
    for (const WholeFrame& frame : before.frames) {
        if (frame.serverTime < cut.firstServerTime) {
            lingering.seen(frame);
            continue;
        }
        if (frame.serverTime > cut.lastServerTime)
            break;
        ASSERT_LT(shown, after.frames.size()) << "no snapshot at " << frame.serverTime;
        const WholeFrame& written = after.frames[shown++];
        EXPECT_EQ(written.messageNumber, frame.messageNumber);
        ASSERT_TRUE(written == lingering.expected(frame, written))
            << "snapshot at " << frame.serverTime;
    }
    EXPECT_EQ(shown, after.frames.size());

    const DemoEvents originalEvents = readDemoEvents(original);
    const DemoEvents cutEvents = readDemoEvents(cutPath);
    ASSERT_EQ(cutEvents.error, DemoEventsError::None);
    EXPECT_EQ(cutEvents.firstServerTime, cut.firstServerTime);
    EXPECT_EQ(cutEvents.lastServerTime, cut.lastServerTime);
    EXPECT_EQ(cutEvents.events,
              eventsBetween(originalEvents.events, cut.firstServerTime, cut.lastServerTime));
}

struct SharedCut
{
    const char* recording;
    int fromSnapshot; // counted from the first snapshot; negative: from the last
    int snapshots;    // how many
};

// The shared recording and the server times of the range's first and last snapshot.
class SharedRecordingCuts : public CutFiles, public ::testing::WithParamInterface<SharedCut>
{
protected:
    void SetUp() override
    {
        const QString path = realRecording(GetParam().recording);
        if (!QFile::exists(path))
            GTEST_SKIP() << missingRecordingReason(GetParam().recording);
        original_ = QFile::encodeName(path);
        whole_ = readWhole(original_);
        ASSERT_FALSE(whole_.frames.empty());
        const int count = int(whole_.frames.size());
        const int first = GetParam().fromSnapshot >= 0 ? GetParam().fromSnapshot
                                                       : count + GetParam().fromSnapshot;
        const int last = qMin(count - 1, first + GetParam().snapshots - 1);
        from_ = whole_.frames[first].serverTime;
        to_ = whole_.frames[last].serverTime;
    }

    QByteArray original_;
    WholeRecording whole_;
    qint32 from_ = 0;
    qint32 to_ = 0;
};

TEST_P(SharedRecordingCuts, HoldTheOriginalsSnapshotsAndEvents)
{
    for (const CutMessages messages : {CutMessages::Rewritten, CutMessages::Copied}) {
        SCOPED_TRACE(messages == CutMessages::Copied ? "copied" : "rewritten");
        const DemoCut cut = cutDemo(original_, from_, to_, {}, messages);
        ASSERT_EQ(cut.error, CutError::None);
        EXPECT_EQ(cut.firstServerTime, from_);
        EXPECT_EQ(cut.lastServerTime, to_);
        expectSameRange(original_, write(cut.recording), cut);
    }
}

// The recording and the range: "oa_bots_dm_71_from1000_count1200", "..._fromEnd600_count600".
std::string rangeName(const ::testing::TestParamInfo<SharedCut>& info)
{
    const SharedCut& cut = info.param;
    const std::string from = cut.fromSnapshot >= 0 ? "_from" + std::to_string(cut.fromSnapshot)
                                                   : "_fromEnd" + std::to_string(-cut.fromSnapshot);
    return testNamePart(cut.recording) + from + "_count" + std::to_string(cut.snapshots);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SharedRecordingCuts,
                         ::testing::Values(SharedCut{"oa_dm1_sample.dm_71", 0, 60},
                                           SharedCut{"oa_dm1_sample.dm_71", -40, 40},
                                           SharedCut{"oa_bots.dm_71", 1000, 1200},
                                           SharedCut{"oa_bots.dm_71", -600, 600},
                                           SharedCut{"oa_bots.dm_71", 0, 100000},
                                           SharedCut{"etpro_supply_part.dm_84", 0, 30},
                                           SharedCut{"etpro_supply_part.dm_84", 40, 60},
                                           SharedCut{"etpro_supply_part.dm_84", 60, 80},
                                           SharedCut{"etpro_supply_part.dm_84", -30, 30},
                                           SharedCut{"etl_adlernest_part.dm_84", 0, 100},
                                           SharedCut{"etl_adlernest_part.dm_84", 150, 90},
                                           SharedCut{"etl_adlernest_part.dm_84", -50, 50}),
                         rangeName);

// A config string longer than one command holds, in the pieces the server sends it in.
QList<QByteArray> bigStringPieces(int index, const QByteArray& value)
{
    constexpr int Chunk = StringChars - 24;
    QList<QByteArray> pieces;
    for (qsizetype sent = 0; sent < value.size(); sent += Chunk - 1) {
        const char* name = sent == 0 ? "bcs0" : value.size() - sent < Chunk ? "bcs2" : "bcs1";
        pieces.append(name + (" " + QByteArray::number(index)) + " \"" +
                      value.mid(sent, Chunk - 1) + "\"\n");
    }
    return pieces;
}

QByteArray filler(char first, int length)
{
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text += char(first + i % 26);
    return text;
}

// Twenty snapshots of a player walking; the range is the ninth to the sixteenth.
class SyntheticCut : public CutFiles
{
protected:
    SyntheticCut()
    {
        for (int i = 0; i < 20; ++i) {
            SyntheticSnapshot snapshot;
            snapshot.serverTime = 10000 + 50 * i;
            snapshot.entities = {{.number = 0, .x = float(i)}, {.number = 40 + i % 3, .type = 2}};
            snapshot.deltaBack = i == 0 ? 0 : 1 + i % 3;
            snapshots_.append(snapshot);
        }
    }

    static constexpr qint32 From = 10000 + 50 * 8;
    static constexpr qint32 To = 10000 + 50 * 15;

    SyntheticDemo demo_;
    QList<SyntheticSnapshot> snapshots_;
};

TEST_F(SyntheticCut, StartsWithTheConfigStringsAsTheyStandAtItsStart)
{
    const QByteArray before = filler('a', 2500);
    const QByteArray straddling = filler('k', 1500);
    const QByteArray inside = filler('p', 3000);
    snapshots_[2].commands = {"cs 700 \"n\\Joiner\\t\\1\"", "print \"gone\""};
    snapshots_[3].commands = bigStringPieces(30, before);
    // A big string whose pieces come on both sides of the range's start.
    const QList<QByteArray> straddlingPieces = bigStringPieces(31, straddling);
    snapshots_[7].commands = {straddlingPieces[0]};
    snapshots_[8].commands = {straddlingPieces[1], "chat \"^7Joiner: hello\" 11"};
    snapshots_[12].commands = bigStringPieces(32, inside) + QList<QByteArray>{"print \"in\""};
    snapshots_[17].commands = {"print \"after\""};
    const QByteArray original = write(writeDemoSnapshots(demo_, snapshots_), "original.dm_84");

    const DemoCut cut = cutDemo(original, From, To);
    ASSERT_EQ(cut.error, CutError::None);
    const QByteArray cutPath = write(cut.recording);
    expectSameRange(original, cutPath, cut);

    const WholeRecording whole = readWhole(cutPath);
    ASSERT_TRUE(whole.state);
    EXPECT_EQ(whole.state->configStrings.at(700), "n\\Joiner\\t\\1");
    EXPECT_EQ(whole.state->configStrings.at(30), before);
    EXPECT_FALSE(whole.state->configStrings.contains(31)); // it comes whole inside
    EXPECT_EQ(whole.state->clientNumber, demo_.recordingClient);
    EXPECT_EQ(whole.state->checksumFeed, 0x5eed);
    // Every command from the range's start on, in the server's own pieces, none before.
    const QList<QByteArray> expected = straddlingPieces +
                                       QList<QByteArray>{"chat \"^7Joiner: hello\" 11"} +
                                       snapshots_[12].commands;
    EXPECT_EQ(whole.commands, expected);
}

// A kill shown just before the range is still in view at its start: the game would show it
// again there. A kill new at the start, one whose entity left the view and came back, and a
// new kill on the lingering one's entity number are the range's own.
TEST_F(SyntheticCut, ShowsNoKillOfBeforeItsStartAgain)
{
    const SyntheticEntity lingering = obituary(demo_, 300, 1, 0, 9);
    const SyntheticEntity returning = obituary(demo_, 301, 2, 0, 10);
    const SyntheticEntity atStart = obituary(demo_, 302, 3, 0, 11);
    const SyntheticEntity reused = obituary(demo_, 300, 4, 0, 12);
    const auto show = [this](const SyntheticEntity& entity, int first, int last) {
        for (int i = first; i <= last; ++i)
            snapshots_[i].entities.append(entity);
    };
    show(lingering, 6, 10);
    show(returning, 7, 7);
    show(atStart, 8, 9);
    show(returning, 9, 10);
    show(reused, 12, 13);
    const QByteArray original = write(writeDemoSnapshots(demo_, snapshots_), "original.dm_84");

    const DemoCut cut = cutDemo(original, From, To);
    ASSERT_EQ(cut.error, CutError::None);
    const QByteArray cutPath = write(cut.recording);
    expectSameRange(original, cutPath, cut);
    QList<std::pair<qint32, int>> victims;
    for (const DemoEvent& event : readDemoEvents(cutPath).events)
        victims.append({event.serverTime, event.victim});
    EXPECT_EQ(victims, (QList<std::pair<qint32, int>>{{From, 3}, {From + 50, 2}, {10600, 4}}));
}

TEST_F(SyntheticCut, KeepsMessageNumbersAcrossAPauseOfTheRecording)
{
    // The message numbers jump further than a delta can reach back; the server sent the
    // snapshot after the jump whole.
    snapshots_[12].deltaBack = 0;
    for (int i = 13; i < 20; ++i)
        snapshots_[i].deltaBack = 1;
    QByteArray bytes = writeDemoSnapshots(demo_, snapshots_);
    qint64 at = 0;
    for (int record = 0; at < bytes.size() - 8; ++record) {
        if (record > 12) // the thirteenth snapshot's on
            qToLittleEndian(qint32(record + 300), bytes.data() + at);
        at += 8 + qFromLittleEndian<qint32>(bytes.constData() + at + 4);
    }
    const QByteArray original = write(bytes, "original.dm_84");
    const DemoCut cut = cutDemo(original, From, To);
    ASSERT_EQ(cut.error, CutError::None);
    const QByteArray cutPath = write(cut.recording);
    expectSameRange(original, cutPath, cut);
    const WholeRecording whole = readWhole(cutPath);
    ASSERT_EQ(whole.frames.size(), 8u);
    EXPECT_EQ(whole.frames[3].messageNumber, 12);
    EXPECT_EQ(whole.frames[4].messageNumber, 313);
}

// The records of `bytes` numbered anew: record `r` (the game state's 0) gets number(r).
QByteArray renumbered(QByteArray bytes, const std::function<qint32(int)>& number)
{
    qint64 at = 0;
    for (int record = 0; at < bytes.size() - 8; ++record) {
        qToLittleEndian(number(record), bytes.data() + at);
        at += 8 + qFromLittleEndian<qint32>(bytes.constData() + at + 4);
    }
    return bytes;
}

constexpr qint32 Lowest = std::numeric_limits<qint32>::min();
constexpr qint32 Highest = std::numeric_limits<qint32>::max();

// A recording's numbers at the ends of what they can hold, and across them: the cut holds the
// original's range, or says why not, and no sum on them runs past its type (which the sanitizer
// build would stop at).
TEST_F(SyntheticCut, NumbersAtTheEndsOfTheirRange)
{
    const auto serverTimes = [](qint32 first) {
        return [first](SyntheticDemo&, QList<SyntheticSnapshot>& snapshots) {
            for (qsizetype i = 0; i < snapshots.size(); ++i)
                snapshots[i].serverTime = qint32(first + 50 * i);
        };
    };
    // Commands in four snapshots, the last one the highest number the game counts, those of
    // the twelfth given.
    const auto commandsUpToTheHighest = [](QList<QByteArray> twelfth) {
        return [twelfth](SyntheticDemo& demo, QList<SyntheticSnapshot>& snapshots) {
            for (int i : {3, 9, 14})
                snapshots[i].commands = {"print \"" + QByteArray::number(i) + "\""};
            snapshots[11].commands = twelfth;
            demo.commandSequence = Highest - qint32(3 + twelfth.size());
        };
    };
    // A config string in two pieces as long as a command holds, which the cut sends in three.
    const QList<QByteArray> longPieces = {"bcs0 30 \"" + filler('a', 1010) + "\"",
                                          "bcs2 30 \"" + filler('k', 1010) + "\""};
    const auto largestDeltas = [](SyntheticDemo&, QList<SyntheticSnapshot>& snapshots) {
        for (int i : {5, 10, 13})
            snapshots[i].deltaBack = 255;
    };
    const struct
    {
        const char* name;
        std::function<void(SyntheticDemo&, QList<SyntheticSnapshot>&)> change;
        std::function<qint32(int record)> messageNumber; // null: as written
        CutError error;
    } cases[] = {
        {"message numbers from the lowest", {}, [](int r) { return Lowest + r; }, CutError::None},
        {"message numbers below zero up to it", {}, [](int r) { return r - 20; }, CutError::None},
        {"message numbers up to the highest",
         {},
         [](int r) { return Highest - 20 + r; },
         CutError::None},
        {"message numbers from the highest on to the lowest",
         {},
         [](int r) { return r <= 10 ? Highest - 10 + r : Lowest + r; },
         CutError::None},
        {"message numbers from the lowest on to the highest",
         {},
         [](int r) { return r <= 10 ? Lowest + r : Highest - 20 + r; },
         CutError::None},
        {"the largest deltas from the lowest message numbers", largestDeltas,
         [](int r) { return Lowest + r; }, CutError::None},
        {"the largest deltas", largestDeltas, {}, CutError::None},
        {"server times up to the highest", serverTimes(Highest - 50 * 19), {}, CutError::None},
        {"server times from the lowest", serverTimes(Lowest), {}, CutError::None},
        {"server times across zero", serverTimes(-500), {}, CutError::None},
        {"command sequences up to the highest",
         commandsUpToTheHighest({"print \"11\""}),
         {},
         CutError::None},
        {"command sequences the cut would number past the highest",
         commandsUpToTheHighest(longPieces),
         {},
         CutError::Damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticDemo demo = demo_;
        QList<SyntheticSnapshot> snapshots = snapshots_;
        // No delta from before the first snapshot, which the game would drop once the
        // numbers are above zero.
        for (int i = 0; i < int(snapshots.size()); ++i)
            snapshots[i].deltaBack = qMin(snapshots[i].deltaBack, i);
        if (c.change)
            c.change(demo, snapshots);
        QByteArray bytes = writeDemoSnapshots(demo, snapshots);
        if (c.messageNumber)
            bytes = renumbered(bytes, c.messageNumber);
        const QByteArray original = write(bytes, "original.dm_84");
        const DemoCut cut = cutDemo(original, snapshots[8].serverTime, snapshots[15].serverTime);
        ASSERT_EQ(cut.error, c.error);
        if (c.error == CutError::None)
            expectSameRange(original, write(cut.recording), cut);
    }
}

// The game went on to another map while it recorded: a game state in the middle of the file.
TEST_F(SyntheticCut, AnotherMapStartsTheCutOverAndEndsIt)
{
    QByteArray first = writeDemoSnapshots(demo_, snapshots_);
    first.chop(8); // its end marker
    SyntheticDemo next = demo_;
    next.map = "radar";
    next.players = {{0, "^2Recorder", 2}, {3, "^1Newcomer", 1}};
    QList<SyntheticSnapshot> later = snapshots_;
    for (SyntheticSnapshot& snapshot : later)
        snapshot.serverTime += 100000;
    later[5].commands = {"print \"on radar\""};
    const QByteArray second = writeDemoSnapshots(next, later);
    const QByteArray both = write(first + second, "both.dm_84");

    // Inside the second map: as if the recording had started there.
    const DemoCut onSecond = cutDemo(both, From + 100000, To + 100000);
    ASSERT_EQ(onSecond.error, CutError::None);
    EXPECT_EQ(onSecond.recording,
              cutDemo(write(second, "second.dm_84"), From + 100000, To + 100000).recording);
    EXPECT_EQ(readDemoDetails(write(onSecond.recording)).map, "radar");

    // From the first map on: the cut ends where the first map does.
    const DemoCut across = cutDemo(both, From, To + 100000);
    ASSERT_EQ(across.error, CutError::None);
    EXPECT_EQ(across.firstServerTime, From);
    EXPECT_EQ(across.lastServerTime, snapshots_.last().serverTime);
}

// Each record of a recording after its game state, by message number: the first of a number
// that another map's records take again.
std::map<qint32, QByteArray> recordsOf(const QByteArray& path)
{
    std::map<qint32, QByteArray> records;
    DemoRecordFile file(path);
    DemoRecord record;
    if (file.readHeader(0, record) != DemoRecordFile::Header::Record)
        return records;
    while (file.readHeader(record.end(), record) == DemoRecordFile::Header::Record)
        records.emplace(
            record.sequence,
            QByteArray(reinterpret_cast<const char*>(file.message(record)), record.length));
    return records;
}

// Two hundred snapshots, each changing one of the three before it, a kill in view from before
// the range until the sixtieth, a config string sent in pieces late in the range, and another
// map after the last.
class LongSyntheticCut : public SyntheticCut
{
protected:
    LongSyntheticCut()
    {
        for (int i = 20; i < 200; ++i) {
            SyntheticSnapshot snapshot = snapshots_[i % 20];
            snapshot.serverTime = 10000 + 50 * i;
            snapshots_.append(snapshot);
        }
        for (int i = 6; i <= 60; ++i)
            snapshots_[i].entities.append(obituary(demo_, 300, 1, 0, 9));
        snapshots_[100].commands = {"print \"in\""};
        snapshots_[150].commands = bigStringPieces(33, filler('c', 2500));
    }

    // The original followed by another map, and where the range's last snapshot's message is.
    QByteArray original(const QList<SyntheticSnapshot>& snapshots)
    {
        QByteArray first = writeDemoSnapshots(demo_, snapshots);
        first.chop(8); // its end marker
        QList<SyntheticSnapshot> later = snapshots_.mid(0, 20);
        for (SyntheticSnapshot& snapshot : later)
            snapshot.serverTime += 100000;
        return write(first + writeDemoSnapshots(demo_, later), "original.dm_84");
    }
};

// A long cut copies the original's messages from the first that names only snapshots it shows
// as the original does: BackupFrames - 1 messages past the last that left the kill out.
TEST_F(LongSyntheticCut, CopiesTheOriginalsMessagesOnceTheyNameOnlyItsOwnSnapshots)
{
    const QByteArray path = original(snapshots_);
    const DemoCut copied = cutDemo(path, From, 90000, {}, CutMessages::Copied);
    ASSERT_EQ(copied.error, CutError::None);
    EXPECT_EQ(copied.lastServerTime, snapshots_.last().serverTime) << "ends with the first map";
    const QByteArray cutPath = write(copied.recording);
    expectSameRange(path, cutPath, copied);
    const DemoCut rewritten = cutDemo(path, From, 90000);
    EXPECT_EQ(readWhole(cutPath).commands,
              readWhole(write(rewritten.recording, "r.dm_84")).commands);

    const std::map<qint32, QByteArray> before = recordsOf(path);
    const std::map<qint32, QByteArray> after = recordsOf(cutPath);
    const qint32 lastLeftOut = readWhole(path).frames.at(60).messageNumber;
    for (const auto& [sequence, bytes] : after) {
        if (sequence >= lastLeftOut + BackupFrames) {
            EXPECT_EQ(bytes, before.at(sequence)) << sequence;
        } else if (sequence == lastLeftOut + BackupFrames - 1) {
            EXPECT_NE(bytes, before.at(sequence)) << "copied one message early";
        }
    }
}

// A server that sent a config string in other pieces than the cut sends it in numbers its
// commands on differently: the cut writes every message again, its commands numbered on.
TEST_F(LongSyntheticCut, WritesEveryMessageAgainWhenItNumbersCommandsUnlikeTheOriginal)
{
    const QByteArray value = filler('q', 2000);
    for (const int piece : {500, 1010}) {
        SCOPED_TRACE(piece);
        QList<SyntheticSnapshot> snapshots = snapshots_;
        snapshots[20].commands = {"bcs0 34 \"" + value.left(piece) + "\"\n"};
        for (qsizetype sent = piece; sent < value.size(); sent += piece) {
            const char* name = value.size() - sent > piece ? "bcs1 34 \"" : "bcs2 34 \"";
            snapshots[20].commands.append(name + value.mid(sent, piece) + "\"\n");
        }
        const QByteArray path = original(snapshots);
        const DemoCut copied = cutDemo(path, From, 90000, {}, CutMessages::Copied);
        ASSERT_EQ(copied.error, CutError::None);
        const QByteArray cutPath = write(copied.recording);
        expectSameRange(path, cutPath, copied);
        const DemoCut rewritten = cutDemo(path, From, 90000);
        EXPECT_EQ(readWhole(cutPath).commands,
                  readWhole(write(rewritten.recording, "r.dm_84")).commands);
    }
}

TEST_F(SyntheticCut, Errors)
{
    std::vector<SyntheticSnapshot> many;
    QList<SyntheticSnapshot> longer = snapshots_;
    for (int i = 20; i < 200; ++i) {
        SyntheticSnapshot snapshot = snapshots_[1];
        snapshot.serverTime = 10000 + 50 * i;
        longer.append(snapshot);
    }
    const QByteArray original = write(writeDemoSnapshots(demo_, longer), "original.dm_84");
    QByteArray damagedBytes = writeDemoSnapshots(demo_, longer);
    qint64 at = 0;
    for (int record = 0; record < 12; ++record)
        at += 8 + qFromLittleEndian<qint32>(damagedBytes.constData() + at + 4);
    qToLittleEndian(qint32(0), damagedBytes.data() + at + 4); // a length no message has
    const QByteArray damaged = write(damagedBytes, "damaged.dm_84");
    std::stop_source stopped;
    stopped.request_stop();

    const struct
    {
        const char* name;
        QByteArray path;
        qint32 from;
        qint32 to;
        std::stop_token stop;
        CutError error;
    } cases[] = {
        {"missing", write({}, "empty.dm_84") + "-none", From, To, {}, CutError::NotARecording},
        {"empty file", write({}, "empty.dm_84"), From, To, {}, CutError::NotARecording},
        {"not a recording",
         write(QByteArray(5000, 'x'), "text.dm_84"),
         From,
         To,
         {},
         CutError::NotARecording},
        {"range reversed", original, To, From, {}, CutError::EmptyRange},
        {"range between snapshots", original, From + 1, From + 49, {}, CutError::EmptyRange},
        {"range after the end", original, 90000, 95000, {}, CutError::EmptyRange},
        {"damaged inside", damaged, From, To, {}, CutError::Damaged},
        {"damaged after", damaged, 10000, From - 1, {}, CutError::None},
        {"cancelled", original, From, 10000 + 50 * 190, stopped.get_token(), CutError::Cancelled},
    };
    for (const auto& c : cases) {
        const DemoCut cut = cutDemo(c.path, c.from, c.to, c.stop);
        EXPECT_EQ(cut.error, c.error) << c.name;
        EXPECT_EQ(cut.recording.isEmpty(), c.error != CutError::None) << c.name;
    }
}

// The kills an independent analyser finds in a recording, or nothing when it is not here.
std::optional<QList<QJsonObject>> analyserKills(const QByteArray& path, int protocol)
{
    const QString analyser = analyserProgram();
    if (!QFile::exists(analyser))
        return std::nullopt;
    QStringList arguments = {"-q", "-c", "-a=d"};
    if (protocol < 80)
        arguments.append("-p=68");
    QProcess process;
    process.start(analyser, arguments + QStringList{QFile::decodeName(path)});
    EXPECT_TRUE(process.waitForFinished(60000));
    const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    QList<QJsonObject> kills;
    for (const char* key : {"deaths", "obituaries"}) {
        for (const QJsonValue& kill : result.value(key).toArray()) {
            QJsonObject fields = kill.toObject();
            fields.remove("gameStateNumber");
            kills.append(fields);
        }
    }
    return kills;
}

TEST_P(SharedRecordingCuts, GiveTheAnalyserTheOriginalsKills)
{
    const DemoCut cut = cutDemo(original_, from_, to_);
    ASSERT_EQ(cut.error, CutError::None);
    const int protocol = whole_.state->protocol->number;
    const std::optional<QList<QJsonObject>> before = analyserKills(original_, protocol);
    if (!before)
        GTEST_SKIP() << missingAnalyserReason();
    const std::optional<QList<QJsonObject>> after = analyserKills(write(cut.recording), protocol);
    ASSERT_TRUE(after);
    QList<QJsonObject> expected;
    for (const QJsonObject& kill : *before) {
        const qint64 time = kill.value("serverTime").toInteger();
        if (time >= cut.firstServerTime && time <= cut.lastServerTime)
            expected.append(kill);
    }
    const auto text = [](const QList<QJsonObject>& kills) {
        QJsonArray array;
        for (const QJsonObject& kill : kills)
            array.append(kill);
        return QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
    };
    EXPECT_EQ(text(*after), text(expected));
}

} // namespace
} // namespace krellix
