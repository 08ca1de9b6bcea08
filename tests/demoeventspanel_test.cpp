#include "tests/demowriter.h"
#include "tests/windowfixture.h"
#include "toolkit/detailstexts.h"
#include "toolkit/eventtimeline.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeView>

namespace krellix::test {
namespace {

const QSize EnlargedSize(431 + 400, 318 + 300);
constexpr int MP40 = 9, Thompson = 10;

// Axe (who recorded) kills Bob at 15 s, Bob kills Axe at 20 s, Axe kills his team mate Cid at
// 25 s and Bob says "gg" at 27.5 s; the level started at 8 s and lasts 20 minutes. `snapshotCount`
// fewer than 40 ends it early without its end marker, as a game that stopped recording does.
QByteArray matchRecording(int snapshotCount = 40, bool kills = true)
{
    SyntheticDemo demo;
    demo.baselines = 0;
    demo.players = {{0, "^1Axe", 1}, {1, "^4Bob", 2}, {2, "Cid", 1}};
    demo.timeLimit = "20";
    demo.configStrings = {{11, "8000"}};
    QList<SyntheticSnapshot> snapshots(snapshotCount);
    for (int i = 0; i < snapshots.size(); ++i) {
        snapshots[i].serverTime = 10000 + i * 500;
        snapshots[i].deltaBack = i == 0 ? 0 : 1; // the first is whole
        snapshots[i].entities = {{.number = 0}, {.number = 1}, {.number = 2}};
    }
    const auto kill = [&](int at, int victim, int killer, int means) {
        if (at < snapshotCount)
            snapshots[at].entities.append(obituary(demo, 100, victim, killer, means));
    };
    if (kills) {
        kill(10, 1, 0, MP40);
        kill(20, 0, 1, Thompson);
        kill(30, 2, 0, MP40);
    }
    if (snapshotCount > 35)
        snapshots[35].commands = {"chat \"^4Bob^7: ^2gg\" 1 0"};
    QByteArray bytes = writeDemoSnapshots(demo, snapshots);
    if (snapshotCount < 40)
        bytes.chop(8); // the end marker
    return bytes;
}

class DemoEventsPanel : public WindowWorld
{
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        createFile(demoDir() + "/cup/final.dm_84", matchRecording());
        createFile(demoDir() + "/cup/broken.dm_84", "not a recording");
    }

    // The window enlarged as a user does, which shows the panel.
    void startEnlarged()
    {
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        window().resize(EnlargedSize);
        ASSERT_TRUE(control<QWidget>("pnlDemoEvents")->isVisible());
    }

    QTreeView* events() { return control<QTreeView>("lvwEvents"); }
    QString status() { return control<QLabel>("lblEventsStatus")->text(); }
    // Each shown event as "clock killer weapon victim".
    QStringList rows()
    {
        QStringList lines;
        for (int row = 0; row < events()->model()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < events()->model()->columnCount(); ++column)
                cells << events()->model()->index(row, column).data().toString();
            lines << cells.join(u' ');
        }
        return lines;
    }
    bool selectAndWait(const QString& demo, int rowCount)
    {
        clickNode(demo);
        return QTest::qWaitFor([&] { return events()->model()->rowCount() == rowCount; });
    }
    void doubleClickEvent(int row)
    {
        const QRect cell = events()->visualRect(events()->model()->index(row, 1));
        QTest::mouseClick(events()->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(events()->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

TEST_F(DemoEventsPanel, ListsTheSelectedDemosKillsAndChatWithATimeline)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 4)) << status().toStdString();
    EXPECT_EQ(rows(), QStringList({"19:53 Axe MP40 Bob", "19:48 Bob Thompson Axe",
                                   "19:43 Axe MP40 Cid", "19:40 Bob says gg"}));
    EXPECT_FALSE(control<QLabel>("lblEventsStatus")->isVisible());

    // The recorder's kill, death and team kill stand out on the timeline, each apart.
    const auto* timeline = control<EventTimeline>("picEventsTimeline");
    ASSERT_EQ(timeline->marks().size(), 3);
    QList<qint64> times;
    QSet<QRgb> colours;
    for (const EventTimeline::Mark& mark : timeline->marks()) {
        times << mark.at;
        colours << mark.colour.rgb();
        EXPECT_TRUE(mark.tall);
    }
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, QList<qint64>({15000, 20000, 25000}));
    EXPECT_EQ(colours.size(), 3);

    // The choice of player: the recorder first, then narrowing to Bob's kills, deaths and line.
    auto* players = control<QComboBox>("cboEventsPlayer");
    ASSERT_EQ(players->count(), 4);
    EXPECT_EQ(players->itemText(0), window().texts().itmAllPlayers);
    EXPECT_EQ(players->itemData(1).toInt(), 0);
    const int bob = players->findData(1);
    ASSERT_GT(bob, 0);
    EXPECT_EQ(players->itemText(bob), "Bob (1/1)");
    players->setCurrentIndex(bob);
    emit players->activated(bob);
    EXPECT_EQ(rows(),
              QStringList({"19:53 Axe MP40 Bob", "19:48 Bob Thompson Axe", "19:40 Bob says gg"}));
    EXPECT_EQ(timeline->marks().size(), 2);

    // A file that is no recording says so; a folder shows nothing.
    ASSERT_TRUE(selectAndWait("cup/broken.dm_84", 0));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return status() == window().texts().errRecordingUnreadable; }));
    clickNode("cup");
    EXPECT_EQ(events()->model()->rowCount(), 0);
    EXPECT_FALSE(control<QLabel>("lblEventsStatus")->isVisible());
}

// Never a silent empty list: the panel says what the reading found and where it stopped.
TEST_F(DemoEventsPanel, SaysWhatTheReadingFound)
{
    QByteArray damaged = matchRecording(25);
    damaged += QByteArray::fromHex("1a000000"
                                   "03000000"
                                   "ffffff"); // no message is this short
    damaged += matchRecording().right(8);
    createFile(demoDir() + "/cup/chat.dm_84", matchRecording(40, false));
    createFile(demoDir() + "/cup/stopped.dm_84", matchRecording(25));
    createFile(demoDir() + "/cup/damaged.dm_84", damaged);
    startEnlarged();
    const HeldTexts& texts = window().texts();
    const struct
    {
        const char* demo;
        int rows;
        QString status;
    } cases[] = {
        {"cup/chat.dm_84", 1, texts.itmNoKills},
        // 24 snapshots half a second apart after the first
        {"cup/stopped.dm_84", 2, texts.itmRecordingCutOff.arg(lengthText(12000))},
        {"cup/damaged.dm_84", 2, texts.errRecordingDamaged.arg(lengthText(12000))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.demo);
        ASSERT_TRUE(selectAndWait(c.demo, c.rows));
        EXPECT_TRUE(QTest::qWaitFor([&] { return status() == c.status; }))
            << status().toStdString();
        EXPECT_TRUE(control<QLabel>("lblEventsStatus")->isVisible());
    }
}

TEST_F(DemoEventsPanel, DoubleClickPutsTheMomentLessTheLeadIntoTheTimeCode)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 4));
    doubleClickEvent(1);
    EXPECT_EQ(control<QLineEdit>("txtTimeMS")->text(), "15000");

    control<QSpinBox>("spnEventsLead")->setValue(2);
    doubleClickEvent(2);
    EXPECT_EQ(control<QLineEdit>("txtTimeMS")->text(), "23000");
    // The lead is remembered for the next start.
    closeWindow();
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(control<QSpinBox>("spnEventsLead")->value(), 2);
}

TEST_F(DemoEventsPanel, WatchFromHereRunsFastUpToTheLeadThenNormally)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 4));
    auto* watch = control<QPushButton>("cmdWatchFromHere");
    EXPECT_FALSE(watch->isEnabled()) << "no event chosen yet";
    events()->setCurrentIndex(events()->model()->index(2, 0));
    QTest::mouseClick(watch, Qt::LeftButton);

    GameStart game;
    ASSERT_TRUE(waitForGameStart(game));
    const QByteArray header = "// Generated by Krellix\r\n\r\n";
    EXPECT_TRUE(game.config.startsWith(header));
    EXPECT_TRUE(game.config.endsWith("demo \"cup/final.dm_84\"\r\n"
                                     "wait 100\r\n"
                                     "timescale 10\r\n"
                                     "exec_at_time 20000 _krx_temp_seek.cfg\r\n"))
        << game.config.toStdString();
    const QString seek = modDir() + "/_krx_temp_seek.cfg";
    EXPECT_EQ(readFile(seek), header + "timescale 1\r\n");
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // The launch button still plays from the start, and both configs go with the window.
    QTest::mouseClick(control<QPushButton>("cmdStartDemo"), Qt::LeftButton);
    ASSERT_TRUE(waitForGameStart(game, 2));
    EXPECT_TRUE(game.config.endsWith("demo \"cup/final.dm_84\"\r\n"));
    closeWindow();
    EXPECT_FALSE(exists(seek));
    EXPECT_FALSE(exists(modDir() + "/_krx_temp.cfg"));
}

TEST_F(DemoEventsPanel, AtTheStartSizeThePanelIsHiddenAndReadsNothing)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    clickNode("cup/final.dm_84");
    EXPECT_FALSE(control<QWidget>("pnlDemoEvents")->isVisible());
    EXPECT_EQ(events()->model()->rowCount(), 0);
    // Enlarged, it shows the demo already selected.
    window().resize(EnlargedSize);
    EXPECT_TRUE(QTest::qWaitFor([&] { return events()->model()->rowCount() == 4; }));
}

} // namespace
} // namespace krellix::test
