/*
 * Works the players pane through the main window, as a user would with keys, clicks and menu
 * actions. The fixture adds a second match to the one of DemoEventsPanel, so figures have to be
 * added up over two demos. Results appear some time after an action, so the tests wait for a row
 * count or a text before they read cells. They cover the table of players, names joined and
 * separated across a restart, the moments a search finds, the pane at the window's first size, and
 * a single player's page.
 */
#include "app/players/playersmodel.h"
#include "tests/eventspanelfixture.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace krellix::test {
namespace {

// Two matches of Axe, Bob and Cid (see matchRecording): Bob's triple kill in each, the
// Allies' dynamite in the semi-final.
class PlayersPane : public DemoEventsPanel
{
protected:
    // The second match is put into the demo folder before a test starts the window, so the first
    // indexing finds both.
    void SetUp() override
    {
        DemoEventsPanel::SetUp();
        createFile(demoDir() + "/cup/semi.dm_84", matchRecording(40, true, true));
    }

    QTreeView* players() { return control<QTreeView>("lvwPlayers"); }
    QTreeView* moments() { return control<QTreeView>("lvwMoments"); }
    QLineEdit* box() { return control<QLineEdit>("txtSearch"); }
    void showPane()
    {
        // The action is a switch: triggered while the pane is visible it hides it, so this is for
        // a hidden pane. A failed ASSERT in here ends the helper but not the test that called it.
        control<QAction>("mnuShowPlayers")->trigger();
        ASSERT_TRUE(control<QWidget>("pnlPlayers")->isVisible());
    }
    // The players' rows once both matches are indexed and added up.
    bool waitForPlayers(int rows)
    {
        // The row count alone would be reached after one match, since both have the same three
        // players. " 2 6 2 " is Bob's row over both: two demos, six kills, two deaths.
        return QTest::qWaitFor(
            [&] {
                const QStringList all = lines(players());
                return all.size() == rows && all.join(u'\n').contains(" 2 6 2 ");
            },
            10000);
    }
    // Gives the texts of the row whose first cell is exactly the given name, or an empty list if
    // there is none. Callers that poll use value(), which gives an empty text while the row is
    // missing.
    static QStringList cellsOf(QTreeView* view, const QString& first)
    {
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() != first)
                continue;
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->index(row, column).data().toString();
            return cells;
        }
        return {};
    }
    // Selects the named rows and makes one of them current. The two differ in meaning: the
    // selection says which players an action is about, the current row which of them the others
    // are joined to.
    void choose(const QStringList& names, const QString& current)
    {
        const QAbstractItemModel* model = players()->model();
        players()->selectionModel()->clear();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString name = model->index(row, 0).data().toString();
            if (names.contains(name))
                players()->selectionModel()->select(
                    model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            // NoUpdate moves the current row without touching the selection just made.
            if (name == current)
                players()->selectionModel()->setCurrentIndex(model->index(row, 0),
                                                             QItemSelectionModel::NoUpdate);
        }
    }
    // The box holds seconds, while the times compared with it are in milliseconds.
    qint64 lead() { return qint64(control<QSpinBox>("spnEventsLead")->value()) * 1000; }
};

TEST_F(PlayersPane, EveryPlayerOfTheLibraryBesideTheEventsPanel)
{
    startEnlarged();
    showPane();
    EXPECT_GT(control<QWidget>("pnlPlayers")->geometry().left(),
              control<QWidget>("pnlDemoEvents")->geometry().right());
    ASSERT_TRUE(waitForPlayers(3)) << lines(players()).join(u'\n').toStdString();
    using P = PlayersModel;
    // Bob's figures over both matches: his kills by weapon, whom he killed, who killed him.
    const QStringList bob = cellsOf(players(), "Bob");
    ASSERT_EQ(bob.size(), P::ColumnCount);
    // The ratio is kills by deaths, 6 / 2 = 3.00. Both matches give Bob a triple kill, so the best
    // of the two stays 3 and is not added up to 6.
    EXPECT_EQ(bob.mid(P::FirstFigureColumn, FigureColumns),
              QStringList({"2", "6", "2", "3.00", "0", "0", "3", "3"}));
    EXPECT_EQ(bob[P::WeaponsColumn], "Thompson (4), Grenade (2)");
    EXPECT_EQ(bob[P::MapsColumn], "oasis (2)");
    EXPECT_EQ(bob[P::VictimColumn], "Axe (4), Cid (2)");
    EXPECT_EQ(bob[P::KillerColumn], "Axe (2)");
    // A team mate killed is a team kill, no victim.
    EXPECT_EQ(cellsOf(players(), "Axe").mid(P::FirstFigureColumn, FigureColumns),
              QStringList({"2", "2", "4", "0.50", "2", "0", "1", "1"}));
    // Axe's two team kills are of Cid, who is missing here. For the same reason Cid's killers name
    // Bob alone, although he died four times.
    EXPECT_EQ(cellsOf(players(), "Axe")[P::VictimColumn], "Bob (2)");
    EXPECT_EQ(cellsOf(players(), "Cid")[P::KillerColumn], "Bob (2)");
    EXPECT_EQ(lines(players()).first().section(u' ', 0, 0), "Bob") << "the most kills first";
    players()->sortByColumn(P::NameColumn, Qt::AscendingOrder);
    EXPECT_EQ(lines(players()).first().section(u' ', 0, 0), "Axe");

    // The search narrows the demos added up.
    QTest::keyClicks(box(), QStringLiteral("semi"));
    // With the semi-final alone left, Bob's six kills fall to three.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return cellsOf(players(), "Bob").value(P::FirstFigureColumn + int(FigureColumn::Kills)) ==
               "3";
    }));
}

TEST_F(PlayersPane, NamesJoinedAddUpAndComeApartAgainAcrossStarts)
{
    startEnlarged();
    showPane();
    ASSERT_TRUE(waitForPlayers(3));
    // Axe is the current row, so Cid is joined to Axe and not the other way round; the action's
    // text names Axe to say so.
    choose({"Axe", "Cid"}, "Axe");
    auto* same = control<QAction>("mnuSamePlayer");
    ASSERT_TRUE(same->isEnabled());
    EXPECT_EQ(same->text(), window().texts().actSamePlayer.arg("Axe"));
    same->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(players()).size() == 2; }));
    // The row keeps the current player's name and counts the names joined to it. Axe's and Cid's
    // four deaths each make 8, while the two demos they share are counted once.
    const QStringList joined = cellsOf(players(), "Axe (+1)");
    ASSERT_FALSE(joined.isEmpty()) << lines(players()).join(u'\n').toStdString();
    // Both in each match: two demos, the kills and deaths of both.
    EXPECT_EQ(joined.mid(PlayersModel::FirstFigureColumn, 3), QStringList({"2", "2", "8"}));

    // The window is closed and started again, so the joined row can come only from what was
    // stored.
    closeWindow();
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    showPane();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cellsOf(players(), "Axe (+1)").isEmpty(); }, 10000))
        << "the index keeps the names joined: " << lines(players()).join(u'\n').toStdString();
    choose({"Axe (+1)"}, "Axe (+1)");
    auto* separate = control<QAction>("mnuSeparatePlayer");
    ASSERT_TRUE(separate->isEnabled());
    // With a joined row chosen, the action names the player to be taken out, Cid, and not the one
    // the row is called after.
    EXPECT_EQ(separate->text(), window().texts().actSeparatePlayer.arg("Cid"));
    separate->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(players()).size() == 3; }));
    // The third figure is the deaths: Cid has his own four back.
    EXPECT_EQ(cellsOf(players(), "Cid").value(PlayersModel::FirstFigureColumn + 2), "4");
}

// The search's highlight words list the moments of every demo found beside the tree; a moment
// opens its demo there, plays from just before it and is cut as a highlight of the panel is.
TEST_F(PlayersPane, TheMomentsASearchAsksForOpenPlayAndCut)
{
    startEnlarged();
    QTest::keyClicks(box(), QStringLiteral("dynamite"));
    // In the enlarged window the search word alone brings up the pane, with no menu action, and
    // turns it to the moments.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control<QWidget>("pnlPlayers")->isVisible(); }));
    EXPECT_EQ(control<QTabWidget>("tabPlayers")->currentWidget()->objectName(), "lstMoments");
    // Dynamite was planted in the semi-final alone, so one row is all there is to wait for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(moments()).size() == 1; }, 10000));
    EXPECT_TRUE(lines(moments())[0].contains("semi.dm_84 oasis  Dynamite planted \u2014 Allies"))
        << lines(moments())[0].toStdString();

    box()->clear();
    QTest::keyClicks(box(), QStringLiteral("multikill:3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(moments()).size() == 2; }));
    for (const QString& line : lines(moments()))
        EXPECT_TRUE(line.contains(" oasis Bob Triple kill \u2014 Thompson, Grenade 0:10"))
            << line.toStdString();
    // The two rows differ by their demo, named in column 1. The final's row is looked up so that
    // the test does not depend on how the list is sorted.
    int row = 0;
    while (!moments()->model()->index(row, 1).data().toString().startsWith("final"))
        ++row;
    moments()->setCurrentIndex(moments()->model()->index(row, 0));
    moments()->setFocus();
    QTest::keyClick(moments(), Qt::Key_Return);
    EXPECT_EQ(selected(), "cup/final.dm_84");
    // The triple kill begins at server time 20000, and the demo is opened the lead before it.
    EXPECT_EQ(timeCode(), QString::number(20000 - lead()));

    QTest::mouseClick(control<QPushButton>("cmdMomentsWatch"), Qt::LeftButton);
    GameStart game;
    ASSERT_TRUE(waitForGameStart(game));
    // A replay from the lead before the moment, as the events panel plays one.
    EXPECT_TRUE(game.config.contains("demo \"_krx_play_1_1.dm_84\"")) << game.config.toStdString();
    EXPECT_TRUE(game.replayFiles.contains("_krx_play_1_1.dm_84"));

    moments()->setCurrentIndex(moments()->model()->index(row, 0));
    // The answer to the time range question is set before the click that raises it.
    dialogs.acceptTimeRange();
    auto* cut = control<QPushButton>("cmdMomentsCut");
    QTest::mouseClick(cut, Qt::LeftButton);
    ASSERT_EQ(dialogs.timeRangeRequests().size(), 1);
    const TimeRangeRequest& asked = dialogs.timeRangeRequests()[0];
    // The dialog counts from the demo's start, at server time 10000, and in whole seconds, hence
    // the division and multiplication. With a lead of 3 s, for example, 20000 - 3000 - 10000 gives
    // 7000.
    EXPECT_EQ(asked.fromMs, (20000 - lead() - 10000) / 1000 * 1000);
    EXPECT_EQ(asked.toMs, 14000) << "2 s after the last kill";
    EXPECT_EQ(asked.lengthMs, 20000);
    // Cut as the panel cuts the same highlight, and selected.
    const QString written = QStringLiteral("cup/final_0-%1-0-14.dm_84")
                                .arg((20000 - lead() - 10000) / 1000, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected() == written; }, 10000))
        << selected().toStdString();
    // Either outcome will do: the button can be used again, or the list has no current moment left
    // for it to cut.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return cut->isEnabled() || !moments()->currentIndex().isValid(); }));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// At the window's first size a search for moments leaves the window as it is; the search box's
// menu shows the pane, the window growing to hold it beside the events panel.
TEST_F(PlayersPane, AtTheFirstSizeTheSearchBoxsMenuShowsIt)
{
    // Started without enlarging, unlike the other tests, so there is no room yet for the pane
    // beside the events panel.
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const QSize first = window().size();
    QTest::keyClick(tree(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(box(), QStringLiteral("dynamite"));
    EXPECT_FALSE(control<QWidget>("pnlPlayers")->isVisible());
    EXPECT_EQ(window().size(), first);
    showPane();
    EXPECT_GT(window().width(), first.width());
    EXPECT_TRUE(control<QWidget>("pnlDemoEvents")->isVisible());
    EXPECT_TRUE(control<QAction>("mnuShowPlayers")->isChecked());
    // The word typed while the pane was hidden still counts: its moment is listed once the pane is
    // shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lines(moments()).size() == 1; }, 10000));
    control<QAction>("mnuShowPlayers")->trigger();
    EXPECT_FALSE(control<QWidget>("pnlPlayers")->isVisible());
}

TEST_F(PlayersPane, APlayersPageHasTheirFiguresByMapAndMonthAndTheirMoments)
{
    startEnlarged();
    showPane();
    ASSERT_TRUE(waitForPlayers(3));
    choose({"Bob"}, "Bob");
    control<QAction>("mnuPlayerPage")->trigger();
    auto* page = control<QWidget>("pgPlayer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }));
    // The page can be visible before its figures are added up, so the text is waited for on its
    // own.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return control<QLabel>("lblPlayerFigures")->text().startsWith("2 demos, 6 kills, 2 deaths");
    })) << control<QLabel>("lblPlayerFigures")->text().toStdString();
    EXPECT_EQ(control<QLabel>("lblPlayerName")->text(), "Bob");
    EXPECT_TRUE(
        control<QLabel>("lblPlayerFigures")->text().contains("Kills most: Axe (4), Cid (2)"));
    // Both matches were on oasis, so the one map row repeats Bob's figures over the whole library.
    EXPECT_EQ(lines(control<QTreeView>("lvwPlayerMaps")),
              QStringList({"oasis 2 6 2 3.00 0 0 3 3"}));
    const QStringList months = lines(control<QTreeView>("lvwPlayerMonths"));
    ASSERT_EQ(months.size(), 1);
    // Only the figures are compared; the month's own text at the start of the row is left open.
    EXPECT_TRUE(months[0].endsWith(" 2 6 2 3.00 0 0 3 3"));
    // One triple kill from each match.
    EXPECT_EQ(lines(control<QTreeView>("lvwPlayerMoments")).size(), 2);

    // The way back: the page gives its place to the table of all players.
    QTest::mouseClick(control<QPushButton>("cmdAllPlayers"), Qt::LeftButton);
    EXPECT_FALSE(page->isVisible());
    EXPECT_TRUE(players()->isVisible());
}

} // namespace
} // namespace krellix::test
