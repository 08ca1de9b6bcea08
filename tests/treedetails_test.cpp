/*
 * Drives the main window over demo folders filled with synthetic recordings and checks what its
 * tree shows of them: tooltips, columns, sort order, and the question asked before a demo of
 * another mod plays. A test writes its files first, then calls start() and waitForDetails(),
 * because the details reach the rows some time after the listing does. After reload() it has to
 * wait again before newly read details can be compared. The nodes are addressed by paths relative
 * to demoDir(). The last test does without the window and feeds a DemoTreeModel directly.
 */
#include "tests/demowriter.h"
#include "tests/windowfixture.h"
#include "toolkit/demotreecolumns.h"
#include "toolkit/demotreemodel.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <unistd.h>

namespace krellix::test {
namespace {

// The modification time writeRecording gives a file unless told otherwise. It is what the tooltip
// and the last column are expected to show, as "2024-05-01 20:15", so a change here has to be
// carried into those strings.
const QDateTime RecordedAt(QDate(2024, 5, 1), QTime(20, 15));
// Both the size the window starts with and its minimum. The columns, the header and the sort are
// expected only above it, so tests add to this size to bring them up and return to it to hide
// them.
const QSize StartSize(431, 318);

// Adds to the window fixture the means to write recordings with a fixed time and to read the tree
// as a user would, through cells, tooltips and header clicks.
class TreeDetails : public WindowWorld
{
protected:
    // A recording at `path` (under the demo folder) with the given modification time.
    void writeRecording(const QString& path, const SyntheticDemo& demo,
                        const QDateTime& modified = RecordedAt)
    {
        // The bytes are written first and the time set last, since a later write would move the
        // modification time on. setFileTime needs an open file, and ReadWrite opens it without
        // truncating what was just written.
        const QString file = createFile(demoDir() + u'/' + path, writeDemo(demo));
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(modified, QFileDevice::FileModificationTime));
    }

    DemoTreeModel* model() { return tree()->demoModel(); }
    // F5, as the menu gives it.
    void reload() { control<QAction>("mnuReload")->trigger(); }

    QString cell(const QString& path, int column)
    {
        // The node gives the index of the name column; the other columns are its siblings in the
        // same row. A detail not read yet simply gives other text than the expected one, which
        // lets callers poll this in qWaitFor.
        const QModelIndex name = node(path).index();
        return name.siblingAtColumn(column).data().toString();
    }

    // The tooltip the tree shows over a node, as plain text; empty when it shows none.
    QString toolTipOver(const QString& path)
    {
        // A tooltip hides with a delay, so one left from an earlier call could still be visible
        // and be taken for this node's. Waiting until it is gone makes the visibility check below
        // speak of the new event alone.
        QToolTip::hideText();
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
        const QPoint at = centreOf(node(path));
        QHelpEvent event(QEvent::ToolTip, at, tree()->viewport()->mapToGlobal(at));
        // sendEvent delivers the event before it returns, so whether a tooltip came up can be
        // asked right after it.
        QApplication::sendEvent(tree()->viewport(), &event);
        if (!QToolTip::isVisible())
            return {};
        // The tooltip's text is HTML. A text document drops the markup and decodes the entities,
        // and line breaks come back as plain newlines for the comparison.
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        return shown.toPlainText().replace(QChar::LineSeparator, u'\n');
    }

    // The paths of a folder's rows as the tree shows them.
    QStringList rowsOf(const QString& folder)
    {
        // Takes the direct children only, in the model's current row order, so the result shows
        // the effect of a sort; a subfolder appears as one name.
        const QModelIndex parent = node(folder).index();
        QStringList rows;
        for (int row = 0; row < model()->rowCount(parent); ++row)
            rows << model()->index(row, NameColumn, parent).data().toString();
        return rows;
    }

    void clickHeader(int column)
    {
        QHeaderView* header = tree()->header();
        // The middle of the section, because a press near its edge would start a resize instead of
        // a sort. The viewport position takes horizontal scrolling into account.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};

TEST_F(TreeDetails, ToolTipTellsWhatTheRecordingHolds)
{
    SyntheticDemo demo;
    demo.map = "supply";
    demo.serverName = "^1Krellix ^7cup";
    demo.gameName = "etpro";
    demo.version = "3.2.6";
    // The third value is the team: 1 Axis, 2 Allies, 3 spectators, 0 none, listed as plain
    // players. In the first name ^2 and ^7 are colour codes and vanish, while the caret before ^7
    // is part of the name, which leaves "Rec^order".
    demo.players = {
        {0, "^2Rec^^7order", 1}, {1, "Axe", 1}, {2, "Ally", 2}, {5, "Watcher", 3}, {6, "Free", 0}};
    // Fourteen times make thirteen steps of 5000 ms, hence 65 s and "1:05".
    demo.serverTimes = serverTimesFrom(10000, 14, 5000); // 65 s
    writeRecording("cup/final.dm_84", demo);
    // Notes lying beside the demo, under its full name plus ".txt". The tooltip takes the first
    // four lines that are not blank, so the empty second line is skipped and "line five" is left
    // out.
    createFile(demoDir() + "/cup/final.dm_84.txt",
               "First round\r\n\r\nAllies win\nline three\nline four\nline five\n");
    createFile(demoDir() + "/cup/broken.dm_84", "not a recording");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_TRUE(waitForDetails());

    EXPECT_EQ(toolTipOver("cup/final.dm_84"), "Map: supply\n"
                                              "Length: 1:05\n"
                                              "Mod: etpro 3.2.6\n"
                                              "Server: Krellix cup\n"
                                              "Recorded by: Rec^order\n"
                                              "Axis: Rec^order, Axe\n"
                                              "Allies: Ally\n"
                                              "Players: Free\n"
                                              "Spectators: Watcher\n"
                                              "Recorded at: 2024-05-01 20:15\n"
                                              "\n"
                                              "First round\n"
                                              "Allies win\n"
                                              "line three\n"
                                              "line four");
    // Nothing is known of a file that is no recording, nor of a folder.
    EXPECT_EQ(toolTipOver("cup/broken.dm_84"), "");
    EXPECT_EQ(toolTipOver("cup"), "");
}

// The other games of the family call their teams red and blue; a player whose name the
// recording never carried is named by their client.
TEST_F(TreeDetails, ToolTipNamesTheTeamsAsTheDemosGameDoes)
{
    SyntheticDemo demo;
    demo.protocol = 71;
    demo.gameName = "baseoa";
    // Client 2 has an empty name and client 3 one made of a colour code alone; nothing readable is
    // left of either, so both are shown by client number.
    demo.players = {{0, "Rex", 1}, {1, "Bo", 2}, {2, "", 2}, {3, "^7", 3}};
    writeRecording("cup/arena.dm_71", demo);
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_TRUE(waitForDetails());
    const QString tip = toolTipOver("cup/arena.dm_71");
    // The newlines at both ends pin whole lines, so an extra name at the end of a team would fail
    // the check.
    EXPECT_TRUE(tip.contains("\nRed: Rex\nBlue: Bo, client 2\nSpectators: client 3\n"))
        << tip.toStdString();
    EXPECT_FALSE(tip.contains("Axis")) << tip.toStdString();
}

TEST_F(TreeDetails, WiderWindowShowsTheDetailsColumns)
{
    SyntheticDemo demo;
    demo.serverTimes = serverTimesFrom(10000, 3, 30000); // 60 s
    demo.players = {{0, "a", 1}, {1, "b", 2}};
    writeRecording("match.dm_84", demo);
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_TRUE(waitForDetails());

    // At its start size the window looks as it always did: the names alone, no header.
    EXPECT_EQ(window().minimumSize(), StartSize);
    EXPECT_TRUE(tree()->isHeaderHidden());
    EXPECT_TRUE(tree()->isColumnHidden(MapColumn));
    // With the other columns hidden the names take the full width of the viewport.
    EXPECT_EQ(tree()->header()->sectionSize(NameColumn), tree()->viewport()->width());

    // The added 300 by 100 goes to the tree; the start button below it moves down by 100 and
    // widens by 300, and the check box at the left stays where it was.
    window().resize(StartSize + QSize(300, 100));
    // The search box takes the top of the tree's place.
    const QRect search = control<QWidget>("barLibrarySearch")->geometry();
    EXPECT_EQ(search.topLeft(), QPoint(176, 8));
    // QRect::bottom() is the last row inside the box, so adding 7 leaves a gap of 6. For a search
    // box of height h the tree starts at 14 + h and is 371 - h high: its lower edge is at 385, the
    // 285 of the start size plus the added 100.
    EXPECT_EQ(tree()->geometry(),
              QRect(176, search.bottom() + 7, 249 + 300, 277 + 100 - search.height() - 6));
    EXPECT_EQ(control<QWidget>("cmdStartDemo")->geometry(), QRect(176, 293 + 100, 249 + 300, 17));
    EXPECT_EQ(control<QWidget>("chkFullscreen")->geometry(), QRect(20, 75, 15, 17));
    EXPECT_FALSE(tree()->isHeaderHidden());
    QStringList titles, cells;
    for (int column = NameColumn; column < DemoTreeColumnCount; ++column) {
        EXPECT_FALSE(tree()->isColumnHidden(column)) << column;
        EXPECT_GT(tree()->header()->sectionSize(column), 0) << column;
        titles << model()->headerData(column, Qt::Horizontal).toString();
        cells << cell("match.dm_84", column);
    }
    EXPECT_EQ(titles, (QStringList{"Name", "Map", "Length", "Players", "Recorded at"}));
    EXPECT_EQ(cells, (QStringList{"match.dm_84", "oasis", "1:00", "2", "2024-05-01 20:15"}));

    // Shrinking has to undo all of it: the tree gets back the place of the search box as well.
    window().resize(StartSize);
    EXPECT_EQ(tree()->geometry(), QRect(176, 8, 249, 277));
    EXPECT_TRUE(tree()->isHeaderHidden());
    EXPECT_TRUE(tree()->isColumnHidden(RecordedAtColumn));
}

TEST_F(TreeDetails, HeaderClicksSortEachFoldersDemosAndAreRemembered)
{
    createDir(demoDir() + "/cup/round");
    const struct
    {
        const char* name;
        QByteArray map;
        int seconds;
    } recordings[] = {
        {"a.dm_84", "radar", 30}, {"b.dm_84", "oasis", 90}, {"c.dm_84", "Goldrush", 60}};
    for (const auto& recording : recordings) {
        SyntheticDemo demo;
        demo.map = recording.map;
        // Two times are enough, as the length is the span from first to last: 10000 to 40000 gives
        // 30 s.
        demo.serverTimes = {10000, 10000 + recording.seconds * 1000};
        writeRecording(QStringLiteral("cup/") + recording.name, demo);
    }
    // A file without details, to show that it sorts behind the known demos in either direction.
    createFile(demoDir() + "/cup/0-unknown.dm_84", "not a recording");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_TRUE(waitForDetails());
    // The order without a sort: folders first, then the files by name.
    const QStringList listing = {"round", "0-unknown.dm_84", "a.dm_84", "b.dm_84", "c.dm_84"};
    ASSERT_EQ(rowsOf("cup"), listing);

    window().resize(StartSize + QSize(300, 0));
    const QPersistentModelIndex selected = node("cup/b.dm_84").index();
    // Ascending by length: 30, 60 and 90 seconds give a, c, b. The folder stays on top.
    clickHeader(LengthColumn);
    EXPECT_EQ(rowsOf("cup"),
              (QStringList{"round", "a.dm_84", "c.dm_84", "b.dm_84", "0-unknown.dm_84"}));
    EXPECT_EQ(selected.row(), 3) << "an index follows its demo";
    // The second click on the same header reverses the known demos only; the folder and the
    // unknown file keep their ends.
    clickHeader(LengthColumn);
    EXPECT_EQ(rowsOf("cup"),
              (QStringList{"round", "b.dm_84", "c.dm_84", "a.dm_84", "0-unknown.dm_84"}));
    // The third click ends the sort and brings the listing's order back.
    clickHeader(LengthColumn);
    EXPECT_EQ(rowsOf("cup"), listing);

    // The sort holds only while the columns show.
    clickHeader(MapColumn);
    // Goldrush, oasis, radar, so the demos come as c, b, a.
    const QStringList byMap = {"round", "c.dm_84", "b.dm_84", "a.dm_84", "0-unknown.dm_84"};
    EXPECT_EQ(rowsOf("cup"), byMap);
    window().resize(StartSize);
    EXPECT_EQ(rowsOf("cup"), listing);

    // The next start has the size and the sort of the last one; the sort applies again as the
    // details arrive.
    window().resize(StartSize + QSize(200, 50));
    closeWindow();
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(window().size(), StartSize + QSize(200, 50));
    // Right after the start no details are there to sort by, so the order is polled until they
    // have come in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rowsOf("cup") == byMap; }))
        << rowsOf("cup").join(u' ').toStdString();
}

// Another recording of the same size put under the name with the old modification time
// copied: neither the refresh nor the next start may show the first one's details.
TEST_F(TreeDetails, ARecordingReplacedWithItsSizeAndTimeIsReadAgain)
{
    SyntheticDemo first, second;
    first.map = "radar";
    second.map = "oasis";
    // Padding both to 6000 bytes, with the same default modification time from writeRecording,
    // leaves size and time useless for telling the two apart.
    first.fileSize = second.fileSize = 6000;
    struct Case
    {
        const char* name;
        bool moved; // `mv` of a copy, else rewritten in place
    };
    for (const Case& c : {Case{"rewritten in place", false}, Case{"moved over the name", true}}) {
        SCOPED_TRACE(c.name);
        // Empties the folder for the second case, which would otherwise start with the files of
        // the first.
        QDir(demoDir()).removeRecursively();
        writeRecording("match.dm_84", first);
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        ASSERT_TRUE(waitForDetails());
        EXPECT_EQ(cell("match.dm_84", MapColumn), "radar");

        if (c.moved) {
            writeRecording("x.tmp", second);
            // The system call replaces an existing target, which QFile::rename refuses to do. The
            // file moved in keeps its own modification time, here the same one as the first
            // recording's.
            ASSERT_EQ(::rename(QFile::encodeName(demoDir() + "/x.tmp").constData(),
                               QFile::encodeName(demoDir() + "/match.dm_84").constData()),
                      0);
        } else {
            writeRecording("match.dm_84", second);
        }
        reload();
        EXPECT_TRUE(QTest::qWaitFor([&] { return cell("match.dm_84", MapColumn) == "oasis"; }));
        closeWindow();
        // A new start must not bring back "radar" from anything kept of the earlier run.
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        ASSERT_TRUE(waitForDetails());
        EXPECT_EQ(cell("match.dm_84", MapColumn), "oasis");
        closeWindow();
    }
}

// The watch of the demo folder does not see a demo rewritten through a hard link elsewhere.
TEST_F(TreeDetails, ADemoRewrittenThroughAnotherLinkIsReadAgain)
{
    SyntheticDemo first, second;
    first.map = "radar";
    second.map = "oasis";
    second.gameName = second.modFolder = "jaymod";
    // Forty times a second apart make 39 s, a length meant to differ from the first recording's,
    // so that the length column can be checked along with the map.
    second.serverTimes = serverTimesFrom(10000, 40, 1000);
    writeRecording("cup/final.dm_84", first);
    const QString elsewhere = root() + "/elsewhere.dm_84";
    // A second name for the same file, outside the demo folder. Hard links work only within one
    // file system, so root() and the demo folder have to share one.
    ASSERT_EQ(::link(QFile::encodeName(demoDir() + "/cup/final.dm_84").constData(),
                     QFile::encodeName(elsewhere).constData()),
              0);
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_TRUE(waitForDetails());
    reload(); // from now on the folder is watched and its listing taken over
    ASSERT_TRUE(waitForDetails());
    EXPECT_EQ(cell("cup/final.dm_84", MapColumn), "radar");
    const QString lengthBefore = cell("cup/final.dm_84", LengthColumn);

    QFile through(elsewhere);
    ASSERT_TRUE(through.open(QIODevice::WriteOnly)); // the same file: truncated, not replaced
    through.write(writeDemo(second));
    // Closing flushes what QFile still buffers; the reload must find the complete recording.
    through.close();
    reload();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell("cup/final.dm_84", MapColumn) == "oasis"; }));
    EXPECT_NE(cell("cup/final.dm_84", LengthColumn), lengthBefore);
    // One more refresh, with nothing changed, must not fall back to the earlier details.
    reload();
    ASSERT_TRUE(waitForDetails());
    EXPECT_EQ(cell("cup/final.dm_84", MapColumn), "oasis");
}

// A huge recording is read while the user refreshes and then closes the window.
TEST_F(TreeDetails, DetailsReadStayWhileAHugeFileIsReadAndClosingStopsIt)
{
    SyntheticDemo small;
    small.map = "radar";
    writeRecording("small.dm_84", small);
    // Tens of millions of records, walked for seconds.
    ASSERT_TRUE(writeLongDemo(createDir(demoDir()) + "/huge.dm_84", SyntheticDemo(), 30'000'000));
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    // Waits for the small file alone, as waitForDetails() would sit through the huge one too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cell("small.dm_84", MapColumn) == "radar"; }));
    // A refresh keeps what was read; it reaches the rows again at once.
    reload();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cell("small.dm_84", MapColumn) == "radar"; }, 2000));
    // Shows that the huge file is still being read at this point. If it had finished, closing the
    // window below would interrupt nothing and the time measured would mean little.
    EXPECT_FALSE(model()->detailsOf(node("huge.dm_84").entry()));

    QElapsedTimer sinceClose;
    sinceClose.start();
    closeWindow();
    // The walk takes seconds, so closing within half a second is possible only if the reading is
    // broken off.
    EXPECT_LT(sinceClose.elapsed(), 500);
}

TEST_F(TreeDetails, DetailsShownStayThroughARefreshThatReadsOnlyWhatChanged)
{
    if (!listingsCanBeTakenOver())
        GTEST_SKIP() << "listings are taken over on ext4, XFS and tmpfs only";
    SyntheticDemo kept, added;
    kept.map = "radar";
    added.map = "oasis";
    writeRecording("kept.dm_84", kept);
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_TRUE(waitForDetails());
    // A refresh, as any listing, watches every folder from then on.
    reload();
    ASSERT_TRUE(waitForDetails());

    writeRecording("added.dm_84", added);
    reload();
    // Checked without waiting, straight after the refresh: the details of the unchanged file must
    // still be there, while the new file has none yet.
    EXPECT_EQ(cell("kept.dm_84", MapColumn), "radar");
    EXPECT_FALSE(model()->detailsOf(node("added.dm_84").entry()));
    ASSERT_TRUE(waitForDetails());
    EXPECT_EQ(cell("added.dm_84", MapColumn), "oasis");

    // A recording written to is read again.
    writeRecording("kept.dm_84", added, RecordedAt.addSecs(60));
    reload();
    ASSERT_TRUE(waitForDetails());
    EXPECT_EQ(cell("kept.dm_84", MapColumn), "oasis");
}

// One demo and what pressing Play on it should lead to.
struct ModCase
{
    const char* name;
    QByteArray gameName, modFolder;
    // False writes a file that is no recording, from which no mod can be learnt.
    bool recording;
    bool asks;
    // Given to the question when one is asked. The test also reads IDNO as "nothing may start", so
    // cases without a question have to carry IDYES.
    int answer;
};

// Joins the parameter to the fixture, so that the parameterised test can use the helpers of
// TreeDetails.
class DemoModQuestion : public TreeDetails, public ::testing::WithParamInterface<ModCase>
{
};

TEST_P(DemoModQuestion, AsksOnlyForAnotherKnownMod)
{
    const ModCase& mod = GetParam();
    SyntheticDemo demo;
    demo.gameName = mod.gameName;
    demo.modFolder = mod.modFolder;
    if (mod.recording)
        writeRecording("match.dm_84", demo);
    else
        createFile(demoDir() + "/match.dm_84", "demo");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_TRUE(waitForDetails());
    // This game has no mod but its own: a demo played anyway is told so, and plays with it.
    const bool missing = mod.asks && mod.answer == IDYES;
    // The answers are queued before the click, in the order the messages appear: first the
    // question, then, after a Yes, the notice that the mod is missing.
    if (mod.asks)
        dialogs.answerMessage(mod.answer);
    if (missing)
        dialogs.answerMessage();

    clickNode("match.dm_84");
    QTest::mouseClick(control<QPushButton>("cmdStartDemo"), Qt::LeftButton);

    if (mod.asks) {
        ASSERT_EQ(dialogs.messages().size(), missing ? 2 : 1);
        const Message& asked = dialogs.messages().first();
        EXPECT_EQ(asked.text, "This demo was recorded with the mod silent, not with ETpro, and may "
                              "not play. Play it anyway?");
        EXPECT_EQ(asked.title, "Krellix");
        EXPECT_EQ(asked.flags, MB_YESNO | MB_ICONQUESTION);
    }
    // After a No neither the window's path nor the file on disk may exist; in the other cases,
    // asked or not, the game has to start.
    if (mod.answer == IDNO) {
        EXPECT_TRUE(window().TempConfigPath().isEmpty()) << "No must start nothing";
        EXPECT_FALSE(exists(modDir() + "/_krx_temp.cfg"));
    } else {
        GameStart game;
        EXPECT_TRUE(waitForGameStart(game));
    }
}

// Cases are named by their name in test names and failure messages.
void PrintTo(const ModCase& c, std::ostream* out)
{
    *out << c.name;
}

// "etproByFolder" has only a folder name, and in other letter case, yet counts as the same mod. In
// "otherModRefused" the game name says silent and the folder etpro: the game name decides, so the
// question comes. The names become part of the test names, so they must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DemoModQuestion,
    ::testing::Values(ModCase{"etpro", "etpro", "etpro", true, false, IDYES},
                      ModCase{"etproByFolder", "", "ETPro", true, false, IDYES},
                      ModCase{"noModNamed", "", "", true, false, IDYES},
                      ModCase{"notARecording", "", "", false, false, IDYES},
                      ModCase{"otherModPlayed", "silent", "silent", true, true, IDYES},
                      ModCase{"otherModRefused", "silent", "etpro", true, true, IDNO}),
    [](const auto& info) { return std::string(info.param.name); });

// The model stays consistent while details arrive, the sort changes and the library is
// replaced.
TEST_F(TreeDetails, ModelPassesTheItemModelTester)
{
    for (const char* path : {"a.dm_84", "sub/b.dm_84", "sub/c.dm_84", "sub/deeper/d.dm_84"})
        createFile(demoDir() + u'/' + path, "demo");
    DemoTreeModel model;
    // Checks the model at its change signals from here on, and Fatal aborts the program at the
    // first inconsistency. It is created before the first reset so that the filling is watched
    // too.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.reset(library::DemoLibrary::scan(demoDir()));
    // Sorted while no details exist yet, so that each setDetails below reaches a model with an
    // active sort.
    model.sort(PlayersColumn, Qt::DescendingOrder);
    // Entries not named here, such as d.dm_84, get two players through the default in value()
    // below.
    const QHash<QString, int> players = {{"a.dm_84", 5}, {"b.dm_84", 1}, {"c.dm_84", 3}};
    for (qint32 entry = 0; entry < model.library().size(); ++entry) {
        demo::DemoDetails details;
        details.known = true;
        // Only the number of players matters to the column, so default ones will do.
        details.players.resize(players.value(model.library().name(entry), 2));
        model.setDetails(entry, std::make_shared<const demo::DemoDetails>(details));
    }
    model.sort(PlayersColumn, Qt::DescendingOrder);
    const QModelIndex sub = model.index(0, NameColumn);
    ASSERT_EQ(sub.data().toString(), "sub") << "folders stay first";
    // In sub the folder comes first even in descending order, then c with 3 players before b with
    // 1.
    EXPECT_EQ(model.index(0, NameColumn, sub).data().toString(), "deeper");
    EXPECT_EQ(model.index(1, NameColumn, sub).data().toString(), "c.dm_84");
    EXPECT_EQ(model.index(1, PlayersColumn, sub).data().toString(), "3");
    // Column -1 means no sort: b is back before c, as in the listing.
    model.sort(-1);
    EXPECT_EQ(model.index(1, NameColumn, sub).data().toString(), "b.dm_84");
    model.reset(library::DemoLibrary::scan(demoDir()));
    // A reset drops the details, even though the folder scanned is the same.
    EXPECT_EQ(model.detailsOf(0), nullptr);
}

} // namespace
} // namespace krellix::test
