#include "core/cut/democutrunner.h"
#include "core/cut/writecut.h"
#include "core/demo/demodetails.h"
#include "tests/demowriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace krellix::cut {
namespace {

// A demo whose server sent nothing between 14 s and 20 s of its clock, which starts at 10 s.
class WriteCut : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        QList<SyntheticSnapshot> snapshots;
        for (const qint32 at : serverTimesFrom(10000, 9, 500) + serverTimesFrom(20000, 10, 500))
            snapshots.append({at, {{.number = 0}}, {}, false, snapshots.isEmpty() ? 0 : 1});
        QFile file(demo_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(writeDemoSnapshots(SyntheticDemo(), snapshots));
    }

    CutOrder order(qint64 fromMs, qint64 toMs) const
    {
        return {.demoPath = demo_, .demoStart = 10000, .range = {fromMs, toMs}};
    }
    QStringList files() const { return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir folder_;
    const QString demo_ = folder_.filePath("paused.dm_84");
};

// The window and krellix-demo name a cut by one rule: the stretch it holds, which is the one
// asked for as far as the demo has snapshots in it.
TEST_F(WriteCut, BesideTheDemoItIsNamedAfterTheStretchItHolds)
{
    using Result = CutOutcome::Result;
    const struct
    {
        qint64 fromMs, toMs;
        Result result;
        const char* name;
        qint32 first, last;
    } cases[] = {
        {2000, 8000, Result::Written, "paused_0-02-0-04.dm_84", 12000, 14000}, // into the pause
        {0, 60000, Result::Written, "paused_0-00-0-15.dm_84", 10000, 24500},   // past the end
        {2000, 8000, Result::Written, "paused_0-02-0-04 (2).dm_84", 12000, 14000},
        {6000, 9000, Result::Empty, nullptr, 0, 0}, // within the pause
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromMs);
        const CutOutcome outcome = cutBesideDemo(order(c.fromMs, c.toMs));
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.path, c.name ? folder_.filePath(c.name) : QString());
        EXPECT_EQ(outcome.firstServerTime, c.first);
        EXPECT_EQ(outcome.lastServerTime, c.last);
        if (!c.name)
            continue;
        EXPECT_EQ(outcome.bytes, QFileInfo(outcome.path).size());
        const demo::DemoDetails written = demo::readDemoDetails(QFile::encodeName(outcome.path));
        EXPECT_EQ(written.firstServerTime, c.first);
        EXPECT_EQ(written.lastServerTime, c.last);
    }
    EXPECT_EQ(files(), (QStringList{"paused.dm_84", "paused_0-00-0-15.dm_84",
                                    "paused_0-02-0-04 (2).dm_84", "paused_0-02-0-04.dm_84"}));
}

// A name the caller gives is written once, never over a file, and nothing is left behind.
TEST_F(WriteCut, IntoAGivenNameNeverOverAFile)
{
    const QString given = folder_.filePath("mine.dm_84");
    const CutOutcome first = cutInto(order(0, 3000), given);
    EXPECT_EQ(first.result, CutOutcome::Result::Written);
    EXPECT_EQ(first.path, given);
    const qint64 size = QFileInfo(given).size();
    EXPECT_EQ(first.bytes, size);

    const CutOutcome again = cutInto(order(0, 9000), given);
    EXPECT_EQ(again.result, CutOutcome::Result::NotWritten);
    EXPECT_EQ(again.path, given);
    EXPECT_EQ(again.reason, "File exists");
    EXPECT_EQ(again.bytes, 0);
    EXPECT_EQ(QFileInfo(given).size(), size);
    EXPECT_EQ(files(), (QStringList{"mine.dm_84", "paused.dm_84"}));
}

// A replay's cuts play only together: the runner makes them one after another into their names,
// and when one cannot be made, takes back those it made.
TEST_F(WriteCut, TheRunnerMakesAReplaysCutsOrNone)
{
    DemoCutRunner runner;
    std::optional<std::pair<QString, CutOutcome::Result>> finished;
    QObject::connect(&runner, &DemoCutRunner::cutsFinished,
                     [&](const CutInto& last, const CutOutcome& outcome) {
                         finished.emplace(last.path, outcome.result);
                     });
    const auto replay = [&](qint64 fromMs, qint64 toMs, const QString& name) {
        CutOrder made = order(fromMs, toMs);
        made.use = CutUse::Replay;
        return CutInto{made, folder_.filePath(name)};
    };
    const auto run = [&](const QList<CutInto>& cuts) {
        finished.reset();
        EXPECT_TRUE(runner.start(cuts));
        EXPECT_FALSE(runner.start(cuts)) << "one batch at a time";
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished.has_value(); }));
    };

    run({replay(0, 3000, "_krx_play_1_1.dm_84"), replay(12000, 14000, "_krx_play_1_2.dm_84")});
    ASSERT_TRUE(finished);
    EXPECT_EQ(*finished,
              std::pair(folder_.filePath("_krx_play_1_2.dm_84"), CutOutcome::Result::Written));
    EXPECT_EQ(files(), (QStringList{"_krx_play_1_1.dm_84", "_krx_play_1_2.dm_84", "paused.dm_84"}));

    // The second stretch lies within the pause.
    run({replay(0, 3000, "_krx_play_2_1.dm_84"), replay(6000, 9000, "_krx_play_2_2.dm_84"),
         replay(12000, 14000, "_krx_play_2_3.dm_84")});
    ASSERT_TRUE(finished);
    EXPECT_EQ(*finished,
              std::pair(folder_.filePath("_krx_play_2_2.dm_84"), CutOutcome::Result::Empty));
    EXPECT_EQ(files(), (QStringList{"_krx_play_1_1.dm_84", "_krx_play_1_2.dm_84", "paused.dm_84"}));
}

} // namespace
} // namespace krellix::cut
