#include "app/events/eventtimeline.h"
#include "app/events/scoreboardmodel.h"
#include "core/demo/detailstexts.h"
#include "tests/demowriter.h"
#include "tests/eventspanelfixture.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>
#include <QTreeView>

namespace krellix::test {
namespace {

TEST_F(DemoEventsPanel, ListsTheSelectedDemosKillsAndChatWithATimeline)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6)) << status().toStdString();
    EXPECT_EQ(rows(),
              QStringList({"19:53 Axe MP40 Bob", "19:48 Bob Thompson Axe", "19:47 Bob Thompson Cid",
                           "19:46 Bob Grenade Axe", "19:43 Axe MP40 Cid", "19:40 Bob says gg"}));
    EXPECT_FALSE(control<QLabel>("lblEventsStatus")->isVisible());

    // The recorder's kill, deaths and team kill stand out on the timeline, each apart; the
    // others' kills stay low.
    const auto* timeline = control<EventTimeline>("picEventsTimeline");
    ASSERT_EQ(timeline->marks().size(), 5);
    QList<qint64> times;
    QSet<QRgb> colours;
    for (const EventTimeline::Mark& mark : timeline->marks()) {
        times << mark.at;
        colours << mark.colour.rgb();
        EXPECT_EQ(mark.tall, mark.at != 21000) << mark.at;
    }
    std::sort(times.begin(), times.end());
    EXPECT_EQ(times, QList<qint64>({15000, 20000, 21000, 22000, 25000}));
    EXPECT_EQ(colours.size(), 4);

    // The choice of player: the recorder first, then narrowing to Bob's kills, deaths and line.
    auto* players = control<QComboBox>("cboEventsPlayer");
    ASSERT_EQ(players->count(), 4);
    EXPECT_EQ(players->itemText(0), window().texts().itmAllPlayers);
    EXPECT_EQ(players->itemData(1).toInt(), 0);
    const int bob = players->findData(1);
    ASSERT_GT(bob, 0);
    EXPECT_EQ(players->itemText(bob), "Bob (3/1)");
    players->setCurrentIndex(bob);
    emit players->activated(bob);
    EXPECT_EQ(rows(),
              QStringList({"19:53 Axe MP40 Bob", "19:48 Bob Thompson Axe", "19:47 Bob Thompson Cid",
                           "19:46 Bob Grenade Axe", "19:40 Bob says gg"}));
    EXPECT_EQ(timeline->marks().size(), 4);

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
        {"cup/stopped.dm_84", 4, texts.itmRecordingCutOff.arg(demo::lengthText(12000))},
        {"cup/damaged.dm_84", 4, texts.errRecordingDamaged.arg(demo::lengthText(12000))},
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
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    doubleClickEvent(1);
    EXPECT_EQ(control<QLineEdit>("txtTimeMS")->text(), "15000");

    control<QSpinBox>("spnEventsLead")->setValue(2);
    doubleClickEvent(4);
    EXPECT_EQ(control<QLineEdit>("txtTimeMS")->text(), "23000");
    // The lead is remembered for the next start.
    closeWindow();
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(control<QSpinBox>("spnEventsLead")->value(), 2);
}

TEST_F(DemoEventsPanel, HighlightsListTheMultiKillsAndChoosingOneFillsTheTimeCode)
{
    createFile(demoDir() + "/cup/chat.dm_84", matchRecording(40, false));
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    EXPECT_TRUE(highlights()->isVisible());
    EXPECT_TRUE(control<QLabel>("lblHighlights")->isVisible());
    EXPECT_EQ(
        lines(highlights()),
        QStringList({"Triple kill \u2014 Bob \u2014 Thompson \u00d72, Grenade \u2014 19:48"}));

    // Narrowed to another player, the choice shows every player again.
    auto* players = control<QComboBox>("cboEventsPlayer");
    players->setCurrentIndex(players->findData(2));
    emit players->activated(players->currentIndex());
    clickRow(highlights(), 0);
    EXPECT_EQ(players->currentIndex(), 0);
    EXPECT_EQ(selectedRows(), QList<int>({1, 2, 3}));
    EXPECT_EQ(events()->currentIndex().row(), 1);
    EXPECT_EQ(timeCode(), "15000");

    // A recording without any hides the list and its caption.
    ASSERT_TRUE(selectAndWait("cup/chat.dm_84", 1));
    EXPECT_FALSE(highlights()->isVisible());
    EXPECT_FALSE(control<QLabel>("lblHighlights")->isVisible());
}

// What the game announced reads as chat does, marks the timeline and is a highlight of its own.
TEST_F(DemoEventsPanel, AnnouncementsAreLinesMarksAndHighlights)
{
    createFile(demoDir() + "/cup/gate.dm_84", matchRecording(40, true, true));
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/gate.dm_84", 8));
    EXPECT_EQ(rows()[1], "19:52 Allies Dynamite planted Planted at the Main Gate.");
    EXPECT_EQ(rows()[5], "19:44 Axis Destroyed Axis have destroyed the Tank Barrier!");
    EXPECT_TRUE(events()->isFirstColumnSpanned(1, {}));
    EXPECT_TRUE(events()->isFirstColumnSpanned(5, {}));
    EXPECT_EQ(lines(highlights()),
              QStringList({"Dynamite planted \u2014 Allies \u2014 Main Gate \u2014 19:52",
                           "Triple kill \u2014 Bob \u2014 Thompson \u00d72, Grenade \u2014 19:48",
                           "Destroyed \u2014 Axis \u2014 Axis have destroyed the Tank Barrier! "
                           "\u2014 19:44"}));

    clickRow(highlights(), 0);
    EXPECT_EQ(selectedRows(), QList<int>({1}));
    EXPECT_EQ(timeCode(), "11000");

    EventTimeline* strip = timeline();
    const int y = strip->height() / 4;
    QHelpEvent help(QEvent::ToolTip, QPoint(strip->xOf(16000), y),
                    strip->mapToGlobal(QPoint(strip->xOf(16000), y)));
    QApplication::sendEvent(strip, &help);
    EXPECT_EQ(QToolTip::text(), "19:52 Allies Dynamite planted Planted at the Main Gate.");
}

TEST_F(DemoEventsPanel, ScoreboardTalliesEachPlayerSortsByHeaderAndNarrowsTheEvents)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    QAbstractItemModelTester tester(scores()->model());
    // Name, team, kills, deaths, team kills, suicides, best spree; the most kills first.
    EXPECT_EQ(lines(scores()),
              QStringList({"Bob Allies 3 1 0 0 3", "Axe Axis 1 2 1 0 1", "Cid Axis 0 2 0 0 0"}));
    const auto clickHeader = [&](int column) {
        QHeaderView* header = scores()->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    const auto names = [&] {
        QStringList names;
        for (int row = 0; row < scores()->model()->rowCount(); ++row)
            names << scores()->model()->index(row, ScoreboardModel::NameColumn).data().toString();
        return names;
    };
    clickHeader(ScoreboardModel::NameColumn);
    EXPECT_EQ(names(), QStringList({"Axe", "Bob", "Cid"}));
    clickHeader(ScoreboardModel::NameColumn);
    EXPECT_EQ(names(), QStringList({"Cid", "Bob", "Axe"}));
    // A tally sorts the most first; equal ones keep their order.
    clickHeader(ScoreboardModel::DeathsColumn);
    EXPECT_EQ(names(), QStringList({"Cid", "Axe", "Bob"}));

    clickRow(scores(), 1); // Axe
    EXPECT_EQ(control<QComboBox>("cboEventsPlayer")->currentData().toInt(), 0);
    EXPECT_EQ(rows(), QStringList({"19:53 Axe MP40 Bob", "19:48 Bob Thompson Axe",
                                   "19:46 Bob Grenade Axe", "19:43 Axe MP40 Cid"}));
}

// Tallies of ten and more sort as numbers, not as text.
TEST(ScoreboardModel, SortsTalliesAsNumbers)
{
    demo::DemoEvents events;
    events.players = {{0, "^1ten", 1, 10, 9, 0}, {1, "nine", 2, 9, 10, 0}, {2, "two", 2, 2, 0, 0}};
    ScoreboardModel model;
    QAbstractItemModelTester tester(&model);
    model.setEvents(&events);
    const auto order = [&] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, ScoreboardModel::NameColumn).data().toString();
        return names;
    };
    model.sort(ScoreboardModel::KillsColumn, Qt::AscendingOrder);
    EXPECT_EQ(order(), QStringList({"two", "nine", "ten"}));
    model.sort(ScoreboardModel::DeathsColumn, Qt::DescendingOrder);
    EXPECT_EQ(order(), QStringList({"nine", "ten", "two"}));
}

TEST_F(DemoEventsPanel, ChatLinesSpanTheKillColumns)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(events()->isFirstColumnSpanned(row, {}), row == 5) << row;
    // Narrowed, the chat line moves and its span with it.
    auto* players = control<QComboBox>("cboEventsPlayer");
    players->setCurrentIndex(players->findData(1));
    emit players->activated(players->currentIndex());
    EXPECT_TRUE(events()->isFirstColumnSpanned(4, {}));
    EXPECT_FALSE(events()->isFirstColumnSpanned(3, {}));
}

TEST_F(DemoEventsPanel, TabReachesEachViewArrowsMoveAndEnterWatches)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    activate();
    timeline()->setFocus();
    for (const char* next : {"lvwHighlights", "lvwEvents", "lvwScoreboard"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), next);
    }

    // Reaching the highlights chose the first, whose first kill is now the current event. In the
    // timeline the arrows go from kill to kill, past the chat line.
    EXPECT_EQ(timeCode(), "15000");
    timeline()->setFocus();
    for (const auto& [key, row] :
         {std::pair{Qt::Key_Right, 2}, std::pair{Qt::Key_Right, 3}, std::pair{Qt::Key_Right, 4},
          std::pair{Qt::Key_Right, 4}, std::pair{Qt::Key_Left, 3}}) {
        QTest::keyClick(timeline(), key);
        EXPECT_EQ(events()->currentIndex().row(), row);
    }
    QTest::keyClick(timeline(), Qt::Key_Return);
    GameStart game;
    EXPECT_TRUE(watchedFrom(game, 1, 17000)) << game.config.toStdString();

    events()->setFocus();
    QTest::keyClick(events(), Qt::Key_Up);
    QTest::keyClick(events(), Qt::Key_Enter);
    EXPECT_TRUE(watchedFrom(game, 2, 16000)) << game.config.toStdString();

    highlights()->setFocus();
    QTest::keyClick(highlights(), Qt::Key_Return);
    EXPECT_TRUE(watchedFrom(game, 3, 15000)) << game.config.toStdString();
    EXPECT_EQ(timeCode(), "15000");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DemoEventsPanel, TimelineClickPicksTheNearestEventAndTellsWhatHappened)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    EventTimeline* strip = timeline();
    const int y = strip->height() / 4;
    // Well off any mark, the nearest still counts.
    const int beyondLast = (strip->xOf(25000) + strip->width()) / 2;
    const struct
    {
        int x;
        int row;
    } clicks[] = {{strip->xOf(22000) + 1, 3}, {beyondLast, 4}, {0, 0}};
    for (const auto& click : clicks) {
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(click.x, y));
        EXPECT_EQ(events()->currentIndex().row(), click.row) << click.x;
    }

    const auto tooltipAt = [&](int x) {
        QHelpEvent help(QEvent::ToolTip, QPoint(x, y), strip->mapToGlobal(QPoint(x, y)));
        QApplication::sendEvent(strip, &help);
        return help.isAccepted() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tooltipAt(strip->xOf(15000)), "19:53 Axe MP40 Bob");
    EXPECT_EQ(tooltipAt(strip->xOf(25000) + 2), "19:43 Axe MP40 Cid");
    EXPECT_EQ(tooltipAt(beyondLast), "");
}

// A drag chooses a stretch to cut instead of an event; a click, Esc or chosen events drop it.
TEST_F(DemoEventsPanel, TimelineDragChoosesAStretchToCut)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    auto* cut = control<QPushButton>("cmdCutDemo");
    EXPECT_EQ(cut->text(), window().texts().actCutDemo);
    EXPECT_FALSE(cut->isEnabled()) << "nothing chosen yet";
    EventTimeline* strip = timeline();
    dragTimeline(strip->xOf(22500), strip->xOf(16500));
    EXPECT_FALSE(strip->range().isEmpty());
    EXPECT_FALSE(events()->currentIndex().isValid()) << "a drag picks no event";
    ASSERT_TRUE(cut->isEnabled());

    // Proposed in whole seconds of the demo, widened to them; the level's clock plays no part.
    dialogs.answerTimeRange(std::nullopt);
    QTest::mouseClick(cut, Qt::LeftButton);
    ASSERT_EQ(dialogs.timeRangeRequests().size(), 1);
    const TimeRangeRequest& asked = dialogs.timeRangeRequests().constFirst();
    EXPECT_EQ(asked.title, "Krellix : Cut the demo");
    EXPECT_EQ(asked.prompt, window().texts().itmCutPrompt.arg("final.dm_84", "0:20"));
    EXPECT_EQ(asked.fromLabel, "From");
    EXPECT_EQ(asked.toLabel, "To");
    EXPECT_EQ(asked.fromMs, 6000);
    EXPECT_EQ(asked.toMs, 13000);
    EXPECT_EQ(asked.lengthMs, 20000);
    // Beside each time, the match clock the list and the timeline speak in.
    ASSERT_TRUE(asked.note);
    EXPECT_EQ(asked.note(5000), "19:53 on the match clock");

    // A click drops it and picks the nearest kill, as without a drag.
    const int y = strip->height() / 4;
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->xOf(22000) + 1, y));
    EXPECT_TRUE(strip->range().isEmpty());
    EXPECT_EQ(events()->currentIndex().row(), 3);

    dragTimeline(strip->xOf(16500), strip->xOf(22500));
    ASSERT_FALSE(strip->range().isEmpty());
    QTest::keyClick(strip, Qt::Key_Escape);
    EXPECT_TRUE(strip->range().isEmpty());
    dragTimeline(strip->xOf(16500), strip->xOf(22500));
    clickRow(highlights(), 0);
    EXPECT_TRUE(strip->range().isEmpty());
    EXPECT_EQ(selectedRows(), QList<int>({1, 2, 3}));
}

TEST_F(DemoEventsPanel, AtTheStartSizeThePanelIsHiddenAndReadsNothing)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    clickNode("cup/final.dm_84");
    EXPECT_FALSE(control<QWidget>("pnlDemoEvents")->isVisible());
    EXPECT_EQ(events()->model()->rowCount(), 0);
    // Enlarged, it shows the demo already selected.
    window().resize(EnlargedSize);
    EXPECT_TRUE(QTest::qWaitFor([&] { return events()->model()->rowCount() == 6; }));
}

} // namespace
} // namespace krellix::test
