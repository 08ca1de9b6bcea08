#include "core/platform/systemtext.h"
#include "sys/wholefile.h"
#include "tests/demowriter.h"
#include "tests/privatedisk.h"
#include "tests/secondwriter.h"
#include "tests/windowfixture.h"
#include "toolkit/demotreemodel.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

namespace krellix::test {
namespace {

const QSize EnlargedSize(431 + 400, 318 + 300);
constexpr int MP40 = 9, Thompson = 10;

// A match on `map` where each kill is {victim, killer, means}, all in the tenth snapshot on.
QByteArray recording(const QByteArray& map, const QList<SyntheticPlayer>& players,
                     const QList<std::array<int, 3>>& kills)
{
    SyntheticDemo demo;
    demo.baselines = 0;
    demo.map = map;
    demo.players = players;
    QList<SyntheticSnapshot> snapshots(12 + 10 * int(kills.size()));
    for (int i = 0; i < snapshots.size(); ++i) {
        snapshots[i].serverTime = 10000 + i * 500;
        snapshots[i].deltaBack = i == 0 ? 0 : 1; // the first is whole
        for (const SyntheticPlayer& player : players)
            snapshots[i].entities.append(SyntheticEntity{.number = player.clientNumber});
    }
    for (int k = 0; k < kills.size(); ++k)
        snapshots[10 + 10 * k].entities.append(
            obituary(demo, 100, kills[k][0], kills[k][1], kills[k][2]));
    return writeDemoSnapshots(demo, snapshots);
}

class LibrarySearchBar : public WindowWorld
{
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        // Axe kills Bob with an MP40 on oasis; Eve kills Dan with a Thompson on goldrush.
        createFile(demoDir() + "/cup/final.dm_84",
                   recording("oasis", {{0, "^1Axe", 1}, {1, "^4Bob", 2}}, {{1, 0, MP40}}));
        createFile(demoDir() + "/cup/semi.dm_84",
                   recording("goldrush", {{0, "Dan", 1}, {1, "^3Eve", 2}}, {{0, 1, Thompson}}));
        createFile(demoDir() + "/fun/axe-old.dm_84", "not a recording");
    }

    QLineEdit* box() { return control<QLineEdit>("txtSearch"); }
    QString count() { return control<QLabel>("lblSearchCount")->text(); }

    // Every row the tree shows, open folders' rows included, as paths.
    QStringList shownRows()
    {
        QStringList rows;
        const DemoTreeModel& model = *tree()->demoModel();
        for (QModelIndex row = model.index(0, 0); row.isValid(); row = tree()->indexBelow(row))
            rows << model.library().relativePath(model.entryOf(row));
        return rows;
    }
    // Types the search as the user does, into an emptied box.
    void search(const QString& words)
    {
        box()->setFocus();
        QTest::keyClick(box(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box(), Qt::Key_Backspace);
        QTest::keyClicks(box(), words);
    }
    // Waits until the `demos` are indexed (what is no recording too), as the count of a search
    // that narrows nothing tells.
    bool waitForIndex(int demos = 3)
    {
        search(QStringLiteral("len>"));
        const QString all = QStringLiteral("%1 of %1 demos ").arg(demos) +
                            window().texts().itmSearchNotUnderstood.arg("len>");
        return QTest::qWaitFor([&] { return count() == all; }, 10000);
    }
};

// Pinned above the tree of the enlarged window, the box lies on the window's black: the banner's
// grey band ends where the search and the tree begin. At the start size the banner is whole.
TEST_F(LibrarySearchBar, TheEnlargedBoxLiesOnBlack)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const auto colourAt = [&](QPoint at) { return window().grab().toImage().pixelColor(at); };
    const QPoint aboveTheTree(300, 3);
    EXPECT_GT(colourAt(aboveTheTree).lightness(), 150) << "the band";
    window().resize(EnlargedSize);
    const QRect bar = control<QWidget>("barLibrarySearch")->geometry();
    for (const QPoint at : {aboveTheTree, QPoint(bar.left() + 1, bar.top() - 2),
                            QPoint(bar.center().x(), bar.bottom() + 2)})
        EXPECT_EQ(colourAt(at), QColor(Qt::black)) << at.x() << "," << at.y();
    EXPECT_GT(colourAt(QPoint(bar.left() - 10, 3)).lightness(), 150) << "the band by the logo";
    window().resize(window().minimumSize());
    EXPECT_GT(colourAt(aboveTheTree).lightness(), 150);
}

TEST_F(LibrarySearchBar, AtTheStartSizeCtrlFOpensTheBoxOverTheTreeAndEscClosesIt)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_FALSE(box()->isVisible());
    clickNode("cup/semi.dm_84");
    QTest::keyClick(tree(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box());
    // Over the tree's last line, the tree unmoved.
    const QRect bar = control<QWidget>("barLibrarySearch")->geometry();
    EXPECT_EQ(bar.bottom(), tree()->geometry().bottom());
    EXPECT_EQ(bar.left(), tree()->geometry().left());

    QTest::keyClicks(box(), QStringLiteral("final"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return shownRows() == QStringList({"cup", "cup/final.dm_84"});
    })) << shownRows().join(u' ').toStdString();
    // The current demo was left out: the first demo found takes its place.
    EXPECT_EQ(current(), QStringLiteral("cup/final.dm_84"));
    EXPECT_EQ(selected(), QStringLiteral("cup/final.dm_84"));

    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_FALSE(box()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), tree());
    EXPECT_EQ(shownRows(), QStringList({"cup", "cup/final.dm_84", "cup/semi.dm_84", "fun"}));
    EXPECT_EQ(selected(), QStringLiteral("cup/final.dm_84"));
}

TEST_F(LibrarySearchBar, FindsDemosByTheirPlayersKillsAndWeaponsOnceIndexed)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    ASSERT_TRUE(box()->isVisible()) << "the enlarged window shows the box for good";
    EXPECT_GT(tree()->geometry().top(), control<QWidget>("barLibrarySearch")->geometry().bottom());
    ASSERT_TRUE(waitForIndex()) << count().toStdString();

    const struct
    {
        const char* words;
        QStringList rows;
        const char* count;
    } cases[] = {
        {"bob", {"cup", "cup/final.dm_84"}, "1 of 3 demos"},
        {"kills:axe", {"cup", "cup/final.dm_84"}, "1 of 3 demos"},
        {"killed:dan map:goldrush", {"cup", "cup/semi.dm_84"}, "1 of 3 demos"},
        {"weapon:thompson", {"cup", "cup/semi.dm_84"}, "1 of 3 demos"},
        {"axe", {"cup", "cup/final.dm_84", "fun", "fun/axe-old.dm_84"}, "2 of 3 demos"},
        {"kills:bob", {}, "0 of 3 demos"},
        // The extension that every demo shares finds none of them.
        {"dm_84", {}, "0 of 3 demos"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        search(QString::fromUtf8(c.words));
        EXPECT_EQ(shownRows(), c.rows);
        EXPECT_EQ(count(), QString::fromUtf8(c.count));
    }
    EXPECT_FALSE(tree()->showsEmptyText()) << "the folder is not empty: nothing was found";
    // Esc clears the box; in the enlarged window it stays.
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_TRUE(box()->text().isEmpty());
    EXPECT_TRUE(box()->isVisible());
    // The folders are open as before the last search, which found nothing: nothing stays
    // selected.
    EXPECT_EQ(shownRows(), QStringList({"cup", "cup/final.dm_84", "cup/semi.dm_84", "fun"}));
    EXPECT_TRUE(current().isEmpty());
}

// A word not understood narrows nothing, and the count line says which it was, alone too.
TEST_F(LibrarySearchBar, SaysWhichWordsItDidNotUnderstand)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    ASSERT_TRUE(waitForIndex()) << count().toStdString();
    const QString notUnderstood = window().texts().itmSearchNotUnderstood;
    search(QStringLiteral("map:goldrush after:2024-13-45"));
    EXPECT_EQ(shownRows(), QStringList({"cup", "cup/semi.dm_84"}));
    EXPECT_EQ(count(), "1 of 3 demos " + notUnderstood.arg("after:2024-13-45"));
    search(QStringLiteral("kills:"));
    EXPECT_EQ(count(), "3 of 3 demos " + notUnderstood.arg("kills:"));
    // A key mistyped narrows nothing either.
    search(QStringLiteral("mapp:goldrush"));
    EXPECT_EQ(shownRows(), QStringList({"cup", "cup/final.dm_84", "cup/semi.dm_84", "fun",
                                        "fun/axe-old.dm_84"}));
    EXPECT_EQ(count(), "3 of 3 demos " + notUnderstood.arg("mapp:goldrush"));
}

// The listing, the index and the search know a demo by the same bytes as the system, whatever
// they are.
TEST_F(LibrarySearchBar, FindsByItsKillsADemoWhoseNameIsNotUtf8)
{
    const QByteArray path = platform::encodeSystemText(demoDir()) + "/cup/f\xe9te.dm_84";
    ASSERT_TRUE(WriteFileData(platform::decodeSystemText(path),
                              recording("radar", {{0, "Kim", 1}, {1, "Lou", 2}}, {{1, 0, MP40}}),
                              false));
    // Qt cannot name it to clean up.
    const auto removed = qScopeGuard([&] { ::unlink(path.constData()); });
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    ASSERT_TRUE(waitForIndex(4)) << count().toStdString();

    search(QStringLiteral("kills:kim map:radar"));
    EXPECT_EQ(shownRows(),
              QStringList({"cup", "cup/" + platform::decodeSystemText("f\xe9te.dm_84")}));
    EXPECT_EQ(count(), QStringLiteral("1 of 4 demos"));
}

TEST_F(LibrarySearchBar, TheNarrowedTreeIsRenamedRefreshedPlayedAndDeletedFromAsTheWholeOne)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    ASSERT_TRUE(waitForIndex()) << count().toStdString();
    search(QStringLiteral("oasis"));
    ASSERT_EQ(shownRows(), QStringList({"cup", "cup/final.dm_84"}));

    // Rename in place: the demo keeps its place in the narrowed tree.
    clickNode("cup/final.dm_84");
    pressKeyOnTree(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("grand-final.dm_84"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists(demoDir() + "/cup/grand-final.dm_84"); }));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return shownRows() == QStringList({"cup", "cup/grand-final.dm_84"});
    })) << shownRows().join(u' ').toStdString();
    EXPECT_EQ(current(), QStringLiteral("cup/grand-final.dm_84"));

    // F5 keeps the search; the launch plays the demo selected in the narrowed tree.
    pressKeyOnTree(Qt::Key_F5);
    EXPECT_EQ(box()->text(), QStringLiteral("oasis"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return shownRows() == QStringList({"cup", "cup/grand-final.dm_84"});
    }));
    clickNode("cup/grand-final.dm_84");
    QTest::mouseClick(control<QWidget>("cmdStartDemo"), Qt::LeftButton);
    GameStart game;
    ASSERT_TRUE(waitForGameStart(game));
    EXPECT_TRUE(game.config.contains("demo \"cup/grand-final.dm_84\""))
        << game.config.toStdString();

    // Cleared, the whole tree comes back with the selection kept.
    search(QString());
    EXPECT_EQ(shownRows(), QStringList({"cup", "cup/grand-final.dm_84", "cup/semi.dm_84", "fun"}));
    EXPECT_EQ(selected(), QStringLiteral("cup/grand-final.dm_84"));

    // Delete in the narrowed tree: the demo found goes to the trash, the search stays.
    search(QStringLiteral("goldrush"));
    ASSERT_EQ(shownRows(), QStringList({"cup", "cup/semi.dm_84"}));
    EXPECT_EQ(current(), QStringLiteral("cup/semi.dm_84"));
    dialogs.answerMessage(IDYES);
    pressKeyOnTree(Qt::Key_Delete);
    EXPECT_FALSE(exists(demoDir() + "/cup/semi.dm_84"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return count() == QStringLiteral("0 of 2 demos"); }))
        << count().toStdString();
    EXPECT_TRUE(shownRows().isEmpty());
}

// The game records a demo while another is copied into its folder: the recording shows, and is
// indexed, once the game closes it, with what it holds then.
TEST_F(LibrarySearchBar, ADemoStillBeingWrittenIsNeitherShownNorIndexedUntilClosed)
{
    const QByteArray radar = recording("radar", {{0, "Kim", 1}, {1, "Lou", 2}}, {{1, 0, MP40}});
    const qsizetype half = radar.size() / 2;
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    ASSERT_TRUE(waitForIndex()) << count().toStdString();
    const auto listed = [&](const char* path) {
        return tree()->library().findExact(QString::fromLatin1(path)) >= 0;
    };
    SecondWriter game(demoDir() + "/cup/recording.dm_84");
    ASSERT_TRUE(game.started() && game.write(radar.first(half)));
    createFile(demoDir() + "/cup/copied.dm_84", recording("battery", {{0, "Ann", 1}}, {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed("cup/copied.dm_84"); }));
    EXPECT_FALSE(listed("cup/recording.dm_84"));
    ASSERT_TRUE(waitForIndex(4)) << count().toStdString();
    search(QStringLiteral("kills:kim"));
    EXPECT_EQ(count(), QStringLiteral("0 of 4 demos"));

    ASSERT_TRUE(game.write(radar.sliced(half)));
    ASSERT_TRUE(game.finish());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        search(QStringLiteral("kills:kim"));
        return count() == QStringLiteral("1 of 5 demos");
    })) << count().toStdString();
    EXPECT_EQ(shownRows(), QStringList({"cup", "cup/recording.dm_84"}));
}

// A recording the game began before Krellix started: the watch knows of it at its next write,
// and from then on it is left out until closed.
TEST_F(LibrarySearchBar, ADemoBegunBeforeTheStartGoesAtItsNextWriteUntilClosed)
{
    const QByteArray radar = recording("radar", {{0, "Kim", 1}, {1, "Lou", 2}}, {{1, 0, MP40}});
    const qsizetype third = radar.size() / 3;
    SecondWriter game(demoDir() + "/cup/recording.dm_84");
    ASSERT_TRUE(game.started() && game.write(radar.first(third)));
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    ASSERT_TRUE(game.write(radar.sliced(third, third)));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return tree()->library().findExact("cup/recording.dm_84") < 0; }));
    ASSERT_TRUE(waitForIndex()) << count().toStdString();

    ASSERT_TRUE(game.write(radar.sliced(2 * third)));
    ASSERT_TRUE(game.finish());
    EXPECT_TRUE(QTest::qWaitFor([&] {
        search(QStringLiteral("kills:kim"));
        return count() == QStringLiteral("1 of 4 demos");
    })) << count().toStdString();
}

// While demos arrive (an archive unpacked, a folder copied in), those not read yet match by
// their names alone: the first search of the listing that brings them, before any is read,
// finds only the one whose name has the word.
TEST_F(LibrarySearchBar, DemosNotReadYetMatchByTheirNamesAlone)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    ASSERT_TRUE(waitForIndex()) << count().toStdString();
    search(QStringLiteral("zzz"));
    ASSERT_EQ(count(), QStringLiteral("0 of 3 demos"));
    QStringList counts;
    QObject::connect(&services().finder(), &search::LibraryFinder::listed, &window(),
                     [&] { counts << count(); });
    const QString staging = createDir(root() + "/unpacked");
    for (int i = 0; i < 20; ++i)
        createFile(staging + QStringLiteral("/d%1.dm_84").arg(i),
                   recording("oasis", {{0, "Kim", 1}}, {}));
    createFile(staging + "/final-zzz.dm_84", recording("oasis", {{0, "Kim", 1}}, {}));
    ASSERT_TRUE(QDir().rename(staging, demoDir() + "/unpacked"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !counts.isEmpty(); })) << count().toStdString();
    EXPECT_TRUE(counts.first().startsWith(QStringLiteral("1 of 24 demos")))
        << counts.first().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return shownRows() == QStringList({"unpacked", "unpacked/final-zzz.dm_84"});
    })) << shownRows().join(u' ').toStdString();
}

TEST_F(LibrarySearchBar, ThePauseIsKeptAcrossStarts)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    auto* pause = window().findChild<QAction*>(QStringLiteral("actPauseIndexing"));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->text(), QStringLiteral("Pause indexing"));
    pause->trigger();
    closeWindow();
    // A demo recorded meanwhile waits for the indexing to resume.
    createFile(demoDir() + "/fun/new.dm_84", recording("oasis", {{0, "Kim", 1}}, {}));

    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    pause = window().findChild<QAction*>(QStringLiteral("actPauseIndexing"));
    EXPECT_TRUE(pause->isChecked());
    // The paused line says so, and its menu still answers: it resumes the indexing.
    auto* line = control<QLabel>("lblIndexing");
    EXPECT_TRUE(line->isEnabled());
    // However far the first start got before its pause.
    const auto saysPaused = [&] {
        for (int done = 0; done < 4; ++done) {
            if (line->text() == window().texts().itmIndexingPaused.arg(done).arg(4))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(saysPaused)) << line->text().toStdString();
    EXPECT_TRUE(line->actions().contains(pause));
    pause->trigger();
    EXPECT_FALSE(pause->isChecked());
    EXPECT_TRUE(waitForIndex(4)) << count().toStdString();
}

// A demo replaced by another recording while Krellix was closed is not searched by what the
// index read of the old one: it is found by its details, and counted as not indexed, until
// it is read again.
TEST_F(LibrarySearchBar, ADemoReplacedWhileClosedIsFoundByItsDetailsUntilIndexedAgain)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    ASSERT_TRUE(waitForIndex()) << count().toStdString();
    window().findChild<QAction*>(QStringLiteral("actPauseIndexing"))->trigger();
    closeWindow();
    createFile(demoDir() + "/cup/final.dm_84", recording("radar", {{0, "Zed", 1}}, {}));

    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    const QString notIndexed = QLatin1Char(' ') + window().texts().itmSearchNotIndexed.arg(1);
    const struct
    {
        const char* words;
        QStringList rows;
    } cases[] = {
        {"map:oasis", {}},
        {"kills:axe", {}},
        {"map:radar", {"cup", "cup/final.dm_84"}},
        {"map:goldrush", {"cup", "cup/semi.dm_84"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        search(QString::fromUtf8(c.words));
        const QString expected =
            QStringLiteral("%1 of 3 demos").arg(c.rows.isEmpty() ? 0 : 1) + notIndexed;
        // The details of the new recording are learnt in the background.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            search(QString::fromUtf8(c.words));
            return shownRows() == c.rows && count() == expected;
        })) << shownRows().join(u' ').toStdString()
            << " / " << count().toStdString();
    }
}

// An index on a disk that takes no writes is searched as it is, and the indexing line says
// that it cannot be updated; a full disk is tried again at the next refresh.
TEST_F(LibrarySearchBar, AnIndexThatCannotBeWrittenIsSearchedAsItIsAndSaysSo)
{
    PrivateDisk disk;
    if (!disk.mount(createDir(cacheHome() + "/krellix"), 2048))
        GTEST_SKIP() << "no disk of its own can be mounted here: " << disk.error().toStdString();
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().resize(EnlargedSize);
    ASSERT_TRUE(waitForIndex()) << count().toStdString();
    closeWindow();

    enum class Disk
    {
        Full,
        ReadOnly
    };
    const struct
    {
        Disk disk;
        const char* recorded; // since the last start
        QString HeldTexts::*line;
        int indexed, demos;
    } cases[] = {
        {Disk::Full, "fun/new.dm_84", &HeldTexts::itmIndexDiskFull, 3, 4},
        {Disk::ReadOnly, "fun/newer.dm_84", &HeldTexts::itmIndexReadOnly, 4, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        createFile(demoDir() + u'/' + QLatin1String(c.recorded),
                   recording("oasis", {{0, "Kim", 1}}, {}));
        ASSERT_TRUE(c.disk == Disk::Full ? disk.fill() : disk.makeReadOnly())
            << disk.error().toStdString();
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        window().resize(EnlargedSize);
        auto* line = control<QLabel>("lblIndexing");
        const QString says = (window().texts().*c.line).arg(c.indexed).arg(c.demos);
        EXPECT_TRUE(QTest::qWaitFor([&] { return line->isVisible() && line->text() == says; }))
            << line->text().toStdString();
        search(QStringLiteral("kills:axe"));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return shownRows() == QStringList({"cup", "cup/final.dm_84"});
        })) << shownRows().join(u' ').toStdString();
        EXPECT_EQ(count(), QStringLiteral("1 of %1 demos ").arg(c.demos) +
                               window().texts().itmSearchNotIndexed.arg(1));
        if (c.disk == Disk::Full) {
            ASSERT_TRUE(disk.makeRoom()) << disk.error().toStdString();
            pressKeyOnTree(Qt::Key_F5);
            EXPECT_TRUE(waitForIndex(c.demos)) << count().toStdString();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !line->isVisible(); }))
                << line->text().toStdString();
        }
        // The disk goes before the window's threads would be done with it.
        closeWindow();
    }
}

} // namespace
} // namespace krellix::test
