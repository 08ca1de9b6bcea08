#include "app/events/demoeventsmodel.h"
#include "app/events/eventtimeline.h"
#include "app/events/scoreboardmodel.h"
#include "app/events/timelinelegend.h"
#include "core/demo/detailstexts.h"
#include "tests/demowriter.h"
#include "tests/eventspanelfixture.h"
#include "tests/realrecordings.h"
#include "toolkit/demotreecolumns.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <map>
#include <utility>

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

    // Each kill in its killer's team's colour, the team kill tall in its own; the recorder's own
    // kills and deaths have marks of their own, and the legend says what each look means.
    using Symbol = EventTimeline::Symbol;
    const auto* timeline = control<EventTimeline>("picEventsTimeline");
    const auto looks = [&] {
        QMap<qint64, std::pair<QRgb, Symbol>> looks;
        for (const EventTimeline::Mark& mark : timeline->marks())
            looks.insert(mark.at, {mark.colour.rgb(), mark.symbol});
        return looks;
    };
    const auto owns = [&] {
        QMap<qint64, Symbol> owns;
        for (const EventTimeline::Mark& mark : timeline->marks())
            owns.insert(mark.at, mark.own);
        return owns;
    };
    const auto legend = [&] {
        QStringList texts;
        for (const TimelineLegend::Entry& entry :
             control<TimelineLegend>("picEventsLegend")->entries())
            texts << entry.text;
        return texts;
    };
    const QMap<qint64, std::pair<QRgb, Symbol>> everyLook = looks();
    ASSERT_EQ(everyLook.keys(), QList<qint64>({15000, 20000, 21000, 22000, 25000}));
    EXPECT_EQ(everyLook[15000].second, Symbol::Tick);
    EXPECT_NE(everyLook[15000].first, everyLook[20000].first) << "Axis and Allies apart";
    EXPECT_EQ(everyLook[20000], everyLook[21000]);
    EXPECT_EQ(everyLook[25000].second, Symbol::TallTick);
    EXPECT_EQ(owns(), (QMap<qint64, Symbol>{{15000, Symbol::OwnKill},
                                            {20000, Symbol::OwnDeath},
                                            {21000, Symbol::None},
                                            {22000, Symbol::OwnDeath},
                                            {25000, Symbol::OwnKill}}));
    EXPECT_EQ(legend(),
              QStringList({"Axis", "Allies", "Team kills", "Axe kills", "Axe dies", "Highlights"}));
    EXPECT_EQ(control<TimelineLegend>("picEventsLegend")->accessibleDescription(),
              "Axis, Allies, Team kills, Axe kills, Axe dies, Highlights");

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
    // Bob's own marks now, every tick in the colour it had.
    EXPECT_EQ(owns(), (QMap<qint64, Symbol>{{15000, Symbol::OwnDeath},
                                            {20000, Symbol::OwnKill},
                                            {21000, Symbol::OwnKill},
                                            {22000, Symbol::OwnKill}}));
    for (const auto& [at, look] : looks().asKeyValueRange())
        EXPECT_EQ(look, everyLook[at]) << at;
    EXPECT_EQ(legend(), QStringList({"Axis", "Allies", "Bob kills", "Bob dies", "Highlights"}));

    // A file that is no recording says so; a folder shows nothing.
    ASSERT_TRUE(selectAndWait("cup/broken.dm_84", 0));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return status() == window().texts().errRecordingUnreadable; }));
    clickNode("cup");
    EXPECT_EQ(events()->model()->rowCount(), 0);
    EXPECT_FALSE(control<QLabel>("lblEventsStatus")->isVisible());
    // The chooser, under its caption, is never an empty box: it waits for a demo.
    EXPECT_EQ(control<QLabel>("lblEventsPlayer")->text(), window().texts().itmPlayer);
    ASSERT_EQ(players->count(), 1);
    EXPECT_EQ(players->currentText(), window().texts().itmAllPlayers);
    EXPECT_FALSE(players->isEnabled());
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

// Six highlights show at once where the panel has room; more scroll.
TEST_F(DemoEventsPanel, HighlightsShowSixLinesWhereThereIsRoom)
{
    SyntheticDemo match;
    match.baselines = 0;
    match.players = {{0, "Axe", 1}, {1, "Bob", 2}};
    QList<SyntheticSnapshot> snapshots(80);
    for (int i = 0; i < snapshots.size(); ++i) {
        snapshots[i].serverTime = 10000 + i * 1000;
        snapshots[i].deltaBack = i == 0 ? 0 : 1;
        snapshots[i].entities = {{.number = 0}, {.number = 1}};
        // Eight triple kills by Bob, ten seconds apart.
        if (i % 10 < 3)
            snapshots[i].entities.append(obituary(match, 100 + i % 10, 0, 1, 9));
    }
    createFile(demoDir() + "/cup/many.dm_84", writeDemoSnapshots(match, snapshots));
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/many.dm_84", 24));
    ASSERT_EQ(highlights()->model()->rowCount(), 9); // and one spree of them all
    const int line = highlights()->sizeHintForRow(0);
    window().resize(1200, 900);
    QApplication::processEvents();
    EXPECT_GE(highlights()->viewport()->height(), 6 * line);
    EXPECT_LT(highlights()->viewport()->height(), 7 * line);
    // Short of room, fewer, but never less than two.
    window().resize(EnlargedSize);
    QApplication::processEvents();
    EXPECT_GE(highlights()->viewport()->height(), 2 * line);
    EXPECT_LT(highlights()->viewport()->height(), 6 * line);
}

// What the game announced reads as chat does, marks the timeline and is a highlight of its own.
TEST_F(DemoEventsPanel, AnnouncementsAreLinesMarksAndHighlights)
{
    createFile(demoDir() + "/cup/gate.dm_84", matchRecording(40, true, true));
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/gate.dm_84", 8));
    // Each said once: the game's popup in the panel's words, the map's print in its own.
    EXPECT_EQ(rows()[1], "19:52 Allies Dynamite planted Main Gate");
    EXPECT_EQ(rows()[5], "19:44   Axis have destroyed the Tank Barrier!");
    EXPECT_TRUE(events()->isFirstColumnSpanned(1, {}));
    EXPECT_TRUE(events()->isFirstColumnSpanned(5, {}));
    EXPECT_EQ(lines(highlights()),
              QStringList({"Dynamite planted \u2014 Allies \u2014 Main Gate \u2014 19:52",
                           "Triple kill \u2014 Bob \u2014 Thompson \u00d72, Grenade \u2014 19:48",
                           "Axis have destroyed the Tank Barrier! \u2014 19:44"}));

    clickRow(highlights(), 0);
    EXPECT_EQ(selectedRows(), QList<int>({1}));
    EXPECT_EQ(timeCode(), "11000");

    EventTimeline* strip = timeline();
    const int y = strip->height() / 4;
    QHelpEvent help(QEvent::ToolTip, QPoint(strip->xOf(16000), y),
                    strip->mapToGlobal(QPoint(strip->xOf(16000), y)));
    QApplication::sendEvent(strip, &help);
    EXPECT_EQ(QToolTip::text(), "19:52 Allies Dynamite planted Main Gate");
}

// In a window of 1000 x 620 the panes are narrow: each list's figures and short columns stay
// whole, the names take what is left and elide, and neither list scrolls sideways nor leaves a
// strip beside its last column. A real match, its names long.
TEST_F(DemoEventsPanel, TheListsFitTheirPanesNamesElideFiguresStay)
{
    const QString source = realRecording("etpro_supply_part.dm_84");
    if (!QFile::exists(source))
        GTEST_SKIP() << missingRecordingReason("etpro_supply_part.dm_84");
    createFile(demoDir() + "/supply.dm_84", readFile(source));
    startEnlarged();
    window().resize(1000, 620);
    ASSERT_TRUE(selectAndWait("supply.dm_84", 4));
    // The panes take their least width once the header has its sizes.
    QTest::qWait(1);
    const struct
    {
        QTreeView* view;
        QList<int> names;
    } lists[] = {
        {events(), {DemoEventsModel::KillerColumn, DemoEventsModel::VictimColumn}},
        {scores(), {ScoreboardModel::NameColumn}},
    };
    for (const auto& [view, names] : lists) {
        SCOPED_TRACE(view->objectName().toStdString());
        const QHeaderView* header = view->header();
        EXPECT_EQ(header->length(), view->viewport()->width());
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
        const QAbstractItemModel* model = view->model();
        for (int column = 0; column < model->columnCount(); ++column) {
            const int width = header->sectionSize(column);
            if (names.contains(column)) {
                EXPECT_GE(width, 6 * view->fontMetrics().averageCharWidth()) << column;
                continue;
            }
            const QString title = model->headerData(column, Qt::Horizontal).toString();
            EXPECT_GT(width, header->fontMetrics().horizontalAdvance(title)) << column;
            for (int row = 0; row < model->rowCount(); ++row) {
                const QString cell = model->index(row, column).data().toString();
                EXPECT_GT(width, view->fontMetrics().horizontalAdvance(cell))
                    << row << " " << column;
            }
        }
    }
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

    // Tab only shows where the focus is: no highlight and no moment is chosen by it.
    auto* watch = control<QPushButton>("cmdWatchFromHere");
    EXPECT_TRUE(events()->currentIndex().isValid()) << "the focus mark's row";
    EXPECT_FALSE(watch->isEnabled());
    EXPECT_EQ(timeCode(), "0000000000");
    EXPECT_TRUE(selectedRows().isEmpty());
    // Nor does Enter watch anything yet: the first game started below is the timeline's.
    events()->setFocus();
    QTest::keyClick(events(), Qt::Key_Enter);

    // A highlight clicked chooses its first kill. In the timeline the arrows go from kill to kill,
    // past the chat line.
    clickRow(highlights(), 0);
    EXPECT_TRUE(watch->isEnabled());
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

// A screen reader names every control of the panel and of the search, and tells what each does
// in plain words (the search's tooltip is rich text, made for the eye).
TEST_F(DemoEventsPanel, EveryControlIsNamedAndDescribedInPlainWords)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    const HeldTexts& texts = window().texts();
    auto* clear = control<QLineEdit>("txtSearch")->findChild<QToolButton*>();
    ASSERT_NE(clear, nullptr);
    const std::map<QWidget*, QString> names = {
        {control<QWidget>("cboEventsPlayer"), texts.itmPlayer},
        {control<QWidget>("spnEventsLead"), texts.itmLead},
        {control<QWidget>("cmdWatchFromHere"), texts.actWatchFromHere},
        {control<QWidget>("cmdCutDemo"), texts.actCutDemo},
        {timeline(), texts.itmTimeline},
        {highlights(), texts.itmHighlights},
        {events(), texts.itmEvents},
        {scores(), texts.itmScoreboard},
        {control<QWidget>("chkEventsKills"), texts.itmKills},
        {control<QWidget>("chkEventsTeamKills"), texts.itmTeamKills},
        {control<QWidget>("chkEventsChat"), texts.itmChatLines},
        {control<QWidget>("chkEventsAnnouncements"), texts.itmAnnouncements},
        {control<QWidget>("txtSearch"), texts.itmSearchBox},
        {clear, texts.itmClearSearch},
    };
    // Every control that takes the focus, so that one added later is named too.
    QList<QWidget*> controls = {clear};
    for (const char* area : {"pnlDemoEvents", "barLibrarySearch"}) {
        for (QWidget* widget : control<QWidget>(area)->findChildren<QWidget*>()) {
            if (widget->focusPolicy() != Qt::NoFocus && !widget->objectName().isEmpty() &&
                !widget->objectName().startsWith("qt_"))
                controls << widget;
        }
    }
    // Named by the label it is tied to, as a screen reader reads a chooser, else by its own name.
    const auto nameOf = [](QAccessibleInterface* spoken) {
        const auto labels = spoken->relations(QAccessible::Label);
        return (labels.isEmpty() ? spoken : labels.first().first)->text(QAccessible::Name);
    };
    EXPECT_EQ(controls.size(), qsizetype(names.size()));
    for (QWidget* widget : std::as_const(controls)) {
        SCOPED_TRACE(widget->objectName().toStdString());
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(spoken, nullptr);
        const QString description = spoken->text(QAccessible::Description);
        EXPECT_FALSE(spoken->text(QAccessible::Name).isEmpty());
        EXPECT_EQ(nameOf(spoken), names.count(widget) ? names.at(widget) : "(not in the table)");
        EXPECT_FALSE(description.isEmpty());
        EXPECT_FALSE(Qt::mightBeRichText(description)) << description.toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(control<QWidget>("txtSearch"))
                  ->text(QAccessible::Description),
              texts.itmSearchHelp);
    // The commands of the right-click menus, which take no focus, are read by their text.
    const std::pair<const char*, QString> commands[] = {
        {"mnuWatchFromHere", texts.actWatchFromHere},
        {"mnuWatchEvents", texts.actWatchThese},
        {"mnuWatchHighlights", texts.actWatchThese},
        {"mnuWatchPlayerKills", texts.actWatchPlayerKills},
        {"mnuCutDemo", texts.actCutDemo},
    };
    for (const auto& [name, text] : commands) {
        auto* command = control<QWidget>("pnlDemoEvents")->findChild<QAction*>(name);
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->text(), text) << name;
    }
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
    EXPECT_EQ(asked.fromAfterTo, "From must come before To.");
    EXPECT_EQ(asked.pastTheEnd.arg("0:20"), "To lies past the end of the demo (0:20).");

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

// A demo lasts as long in the tree as in the cut: whole seconds, the one begun counted, so that
// the cut's stretch reaches its last snapshot.
TEST_F(DemoEventsPanel, ADemosLengthReadsTheSameInTheTreeAndTheCut)
{
    SyntheticDemo demo;
    demo.baselines = 0;
    QList<SyntheticSnapshot> snapshots;
    for (const qint32 time : serverTimesFrom(10000, 174, 100)) // 17.3 s
        snapshots.append({time, {{.number = 0}}, {}, false, snapshots.isEmpty() ? 0 : 1});
    createFile(demoDir() + "/cup/short.dm_84", writeDemoSnapshots(demo, snapshots));
    startEnlarged();
    clickNode("cup/short.dm_84");
    ASSERT_TRUE(QTest::qWaitFor([&] { return status() == window().texts().itmNoEvents; }))
        << status().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return node("cup/short.dm_84").index().siblingAtColumn(LengthColumn).data() == "0:18";
    }));
    dragTimeline(timeline()->xOf(12000), timeline()->xOf(20000));
    dialogs.answerTimeRange(std::nullopt);
    QTest::mouseClick(control<QPushButton>("cmdCutDemo"), Qt::LeftButton);
    ASSERT_EQ(dialogs.timeRangeRequests().size(), 1);
    const TimeRangeRequest& asked = dialogs.timeRangeRequests().constFirst();
    EXPECT_EQ(asked.prompt, window().texts().itmCutPrompt.arg("short.dm_84", "0:18"));
    EXPECT_EQ(asked.lengthMs, 18000);
}

// The splitters between the tree and the panel and between the events and the scoreboard are
// where the user leaves them, the next start too.
TEST_F(DemoEventsPanel, TheSplittersGiveAndAreRemembered)
{
    startEnlarged();
    window().resize(790, 700);
    const auto splitter = [&](const char* name) { return control<QSplitter>(name); };
    // Drags a splitter's handle by `by` pixels, as a user does.
    const auto drag = [](QSplitter* splitter, QPoint by) {
        QSplitterHandle* handle = splitter->handle(1);
        const QPoint from = handle->rect().center();
        const QPointF onScreen = handle->mapToGlobal(QPointF(from));
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        // The handle moves under the pointer: where the pointer is counts on the screen.
        for (const QPoint step : {by / 2, by}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(from + step), onScreen + step, Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
        }
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + by);
    };
    const QList<int> treeAndPanel = splitter("splDemos")->sizes();
    const QList<int> listAndScores = splitter("splEvents")->sizes();
    drag(splitter("splDemos"), QPoint(0, -60));
    drag(splitter("splEvents"), QPoint(-40, 0));
    EXPECT_EQ(splitter("splDemos")->sizes(),
              QList<int>({treeAndPanel[0] - 60, treeAndPanel[1] + 60}));
    EXPECT_EQ(splitter("splEvents")->sizes(),
              QList<int>({listAndScores[0] - 40, listAndScores[1] + 40}));
    // The tree follows its place in the splitter: the panel right below it.
    EXPECT_EQ(tree()->geometry().bottom() + 1 + splitter("splDemos")->handleWidth(),
              control<QWidget>("pnlDemoEvents")->mapTo(&window(), QPoint(0, 0)).y());

    const QList<int> left = {splitter("splDemos")->sizes()[0], splitter("splEvents")->sizes()[0]};
    closeWindow();
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_EQ(window().size(), QSize(790, 700));
    EXPECT_EQ(QList<int>({splitter("splDemos")->sizes()[0], splitter("splEvents")->sizes()[0]}),
              left);
}

// The panel's lists are read at length, in the desktop's font; the window's own controls keep
// the font they were laid out with.
TEST_F(DemoEventsPanel, ThePanelHasTheDesktopsFont)
{
    const QFont desktop = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(desktop); });
    QFont large = desktop;
    large.setPointSize(14);
    QApplication::setFont(large);
    startEnlarged();
    for (const char* name :
         {"cmdStartDemo", "tvwDemos", "lblFullscreen", "chkFullscreen", "txtTimeMS", "txtSearch"})
        EXPECT_EQ(control<QWidget>(name)->font().pointSizeF(), 8.25) << name;
    for (QWidget* view : {static_cast<QWidget*>(events()), static_cast<QWidget*>(scores()),
                          static_cast<QWidget*>(highlights()), static_cast<QWidget*>(timeline())})
        EXPECT_EQ(view->font().pointSize(), 14) << view->objectName().toStdString();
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
