#include "core/demo/democutter.h"
#include "core/demo/demoevents.h"
#include "core/demo/demomessage.h"
#include "core/demo/demorecordfile.h"
#include "core/demo/servermessage.h"
#include "core/demo/wholegamestate.h"
#include "tests/demowriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    bool sound = false;         // read to its end marker without a broken message
};

WholeRecording readWhole(const QByteArray& path)
{
    WholeRecording whole;
    DemoRecordFile file(path);
    DemoRecord record;
    if (file.readHeader(0, record) != DemoRecordFile::Header::Record)
        return whole;
    DemoMessage first(file.message(record), record.length);
    WholeBaselines baselines(MaxEntities);
    whole.state = readWholeGameState(first, baselines);
    if (!whole.state)
        return whole;
    WholeSnapshots snapshots(*whole.state->protocol);
    snapshots.baselines() = baselines;
    qint32 lastCommand = whole.state->commandSequence;
    for (;;) {
        const DemoRecordFile::Header header = file.readHeader(record.end(), record);
        if (header != DemoRecordFile::Header::Record) {
            whole.sound = header == DemoRecordFile::Header::End;
            return whole;
        }
        DemoMessage message(file.message(record), record.length);
        message.longValue();
        for (int op = message.byte(); op != OpEnd && !message.broken(); op = message.byte()) {
            if (op == OpServerCommand) {
                const qint32 sequence = message.longValue();
                const QByteArray text = message.string(StringChars);
                if (sequence > lastCommand)
                    whole.commands.append(text);
                lastCommand = qMax(lastCommand, sequence);
            } else if (op == OpSnapshot) {
                if (const WholeFrame* frame = snapshots.read(message, record.sequence)) {
                    whole.frames.push_back(*frame);
                    whole.frames.back().messageNumber = frame->messageNumber;
                }
            } else if (op != OpNop) {
                message.markBroken();
            }
        }
        if (message.broken())
            return whole;
    }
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

// Everything the cut holds is what the original held over its range: each snapshot whole, with
// its message number and server time, and every event.
void expectSameRange(const QByteArray& original, const QByteArray& cutPath, const DemoCut& cut)
{
    const WholeRecording before = readWhole(original);
    const WholeRecording after = readWhole(cutPath);
    ASSERT_TRUE(after.sound);
    std::vector<WholeFrame> expected;
    for (const WholeFrame& frame : before.frames) {
        if (frame.serverTime >= cut.firstServerTime && frame.serverTime <= cut.lastServerTime)
            expected.push_back(frame);
    }
    ASSERT_EQ(after.frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(after.frames[i].messageNumber, expected[i].messageNumber);
        ASSERT_TRUE(after.frames[i] == expected[i]) << "snapshot at " << expected[i].serverTime;
    }

    const DemoEvents originalEvents = readDemoEvents(original);
    const DemoEvents cutEvents = readDemoEvents(cutPath);
    ASSERT_EQ(cutEvents.error, DemoEventsError::None);
    EXPECT_EQ(cutEvents.firstServerTime, cut.firstServerTime);
    EXPECT_EQ(cutEvents.lastServerTime, cut.lastServerTime);
    QList<DemoEvent> shown = cutEvents.events;
    // An obituary shown just before the range is still in view at its first snapshot, and the
    // game shows it again there.
    const QList<DemoEvent> lingering =
        eventsBetween(originalEvents.events, cut.firstServerTime - 1000, cut.firstServerTime - 1);
    while (!shown.isEmpty() && shown.first().serverTime == cut.firstServerTime &&
           isKill(shown.first())) {
        DemoEvent earlier = shown.first();
        bool found = false;
        for (const DemoEvent& event : lingering) {
            earlier.serverTime = event.serverTime;
            earlier.matchClock = event.matchClock;
            found = found || earlier == event;
        }
        if (!found)
            break;
        shown.removeFirst();
    }
    EXPECT_EQ(shown, eventsBetween(originalEvents.events, cut.firstServerTime, cut.lastServerTime));
}

struct SharedCut
{
    const char* recording;
    int fromSnapshot; // counted from the first snapshot; negative: from the last
    int snapshots;    // how many
};

class SharedRecordingCuts : public CutFiles, public ::testing::WithParamInterface<SharedCut>
{
};

TEST_P(SharedRecordingCuts, HoldTheOriginalsSnapshotsAndEvents)
{
    const QString path = sharedRecording(GetParam().recording);
    if (!QFile::exists(path))
        GTEST_SKIP() << "no shared recording " << GetParam().recording;
    const QByteArray original = QFile::encodeName(path);
    const WholeRecording whole = readWhole(original);
    ASSERT_FALSE(whole.frames.empty());
    const int count = int(whole.frames.size());
    const int first =
        GetParam().fromSnapshot >= 0 ? GetParam().fromSnapshot : count + GetParam().fromSnapshot;
    const int last = qMin(count - 1, first + GetParam().snapshots - 1);
    const qint32 from = whole.frames[first].serverTime;
    const qint32 to = whole.frames[last].serverTime;

    const DemoCut cut = cutDemo(original, from, to);
    ASSERT_EQ(cut.error, CutError::None);
    EXPECT_EQ(cut.firstServerTime, from);
    EXPECT_EQ(cut.lastServerTime, to);
    expectSameRange(original, write(cut.recording), cut);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SharedRecordingCuts,
                         ::testing::Values(SharedCut{"oa_dm1_sample.dm_71", 0, 60},
                                           SharedCut{"oa_dm1_sample.dm_71", -40, 40},
                                           SharedCut{"oa_bots.dm_71", 1000, 1200},
                                           SharedCut{"oa_bots.dm_71", -600, 600},
                                           SharedCut{"oa_bots.dm_71", 0, 100000},
                                           SharedCut{"etpro_supply_part.dm_84", 0, 30},
                                           SharedCut{"etpro_supply_part.dm_84", 40, 60},
                                           SharedCut{"etpro_supply_part.dm_84", -30, 30},
                                           SharedCut{"etl_adlernest_part.dm_84", 0, 100},
                                           SharedCut{"etl_adlernest_part.dm_84", 150, 90},
                                           SharedCut{"etl_adlernest_part.dm_84", -50, 50}));

} // namespace
} // namespace krellix
