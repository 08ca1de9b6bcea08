#include "tests/windowfixture.h"

#include "core/library/libraryfollower.h"
#include "toolkit/demotreemodel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <functional>

namespace krellix::test {
namespace {

// The window open while other programs change the demo folder: the game recording, a file
// manager, an archive being unpacked.
class LibraryFollow : public WindowWorld
{
protected:
    library::LibraryFollower* follower() { return &services().follower(); }
    // Waits for the window to take up a change of the disk; false when none came in 5 s.
    bool waitForFollowedChange()
    {
        QSignalSpy rebuilt(tree()->demoModel(), &QAbstractItemModel::modelReset);
        return rebuilt.wait(5000);
    }
    // Every row the tree shows, open folders' rows included, as paths.
    QStringList shownRows()
    {
        QStringList rows;
        const DemoTreeModel& model = *tree()->demoModel();
        for (QModelIndex row = model.index(0, 0); row.isValid(); row = tree()->indexBelow(row))
            rows << model.library().relativePath(model.entryOf(row));
        return rows;
    }
    QStringList demoPaths()
    {
        QStringList paths;
        const library::DemoLibrary& shown = tree()->library();
        for (qint32 entry = 0; entry < shown.size(); ++entry)
            paths << shown.relativePath(entry);
        return paths;
    }
};

TEST_F(LibraryFollow, DemosComeAndGoAsTheDiskChangesWithTheTreeLeftWhereItWas)
{
    createFile(demoDir() + "/cup/final.dm_84");
    createFile(demoDir() + "/cup/semi.dm_84");
    createFile(demoDir() + "/fun/old.dm_84");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_NE(follower(), nullptr);
    doubleClickNode("cup");
    clickNode("cup/semi.dm_84");
    ASSERT_TRUE(node("cup").Expanded());

    // A recording being written is no demo yet: it shows once the game closes it.
    QFile recording(demoDir() + "/cup/recording.dm_84");
    ASSERT_TRUE(recording.open(QIODevice::WriteOnly));
    ASSERT_EQ(recording.write("first part"), 10);
    ASSERT_TRUE(recording.flush());
    QSignalSpy noticed(follower(), &library::LibraryFollower::changed);
    EXPECT_FALSE(noticed.wait(library::LibraryFollower::LatestMs));
    EXPECT_FALSE(demoPaths().contains("cup/recording.dm_84"));
    recording.close();
    ASSERT_TRUE(waitForFollowedChange());
    EXPECT_EQ(demoPaths(), QStringList({"cup", "cup/final.dm_84", "cup/recording.dm_84",
                                        "cup/semi.dm_84", "fun", "fun/old.dm_84"}));
    EXPECT_TRUE(node("cup").Expanded());
    EXPECT_FALSE(node("fun").Expanded());
    EXPECT_EQ(selected(), QStringLiteral("cup/semi.dm_84"));
    EXPECT_EQ(current(), QStringLiteral("cup/semi.dm_84"));

    // Removed, renamed and moved in from outside; a folder made and one removed.
    ASSERT_TRUE(QFile::remove(demoDir() + "/cup/final.dm_84"));
    ASSERT_TRUE(QFile::rename(demoDir() + "/fun/old.dm_84", demoDir() + "/cup/moved.dm_84"));
    ASSERT_TRUE(QDir(demoDir() + "/fun").removeRecursively());
    createDir(demoDir() + "/league");
    ASSERT_TRUE(QFile::rename(createFile(root() + "/download.dm_84"),
                              demoDir() + "/league/download.dm_84"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return demoPaths() == QStringList({"cup", "cup/moved.dm_84", "cup/recording.dm_84",
                                           "cup/semi.dm_84", "league", "league/download.dm_84"});
    })) << demoPaths().join(u' ').toStdString();
    EXPECT_TRUE(node("cup").Expanded());
    EXPECT_EQ(current(), QStringLiteral("cup/semi.dm_84"));

    // The current demo renamed from outside stays current under its new name.
    ASSERT_TRUE(QFile::rename(demoDir() + "/cup/semi.dm_84", demoDir() + "/cup/semifinal.dm_84"));
    ASSERT_TRUE(waitForFollowedChange());
    EXPECT_EQ(current(), QStringLiteral("cup/semifinal.dm_84"));
    EXPECT_EQ(selected(), QStringLiteral("cup/semifinal.dm_84"));

    // The current demo deleted from outside: nothing is current, nothing acts on it.
    ASSERT_TRUE(QFile::remove(demoDir() + "/cup/semifinal.dm_84"));
    ASSERT_TRUE(waitForFollowedChange());
    EXPECT_EQ(current(), QString());
    EXPECT_EQ(selected(), QString());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(LibraryFollow, TheFirstDemoRecordedShowsInTheDemoFolderTheGameMakesForIt)
{
    ASSERT_TRUE(QDir(demoDir()).removeRecursively());
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_TRUE(tree()->showsEmptyText());
    createFile(demoDir() + "/first.dm_84", "demo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return demoPaths() == QStringList({"first.dm_84"}); }))
        << demoPaths().join(u' ').toStdString();
    EXPECT_FALSE(tree()->showsEmptyText());
    // From then on the demo folder itself is followed.
    createFile(demoDir() + "/second.dm_84", "demo");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return demoPaths() == QStringList({"first.dm_84", "second.dm_84"});
    })) << demoPaths().join(u' ').toStdString();
}

// The demo folder itself taken away and put back, as a file manager or a shell does: the tree
// follows it each time, as it follows one made after the start.
TEST_F(LibraryFollow, TheDemoFolderRemovedMovedOrReplacedByALinkIsFollowedAgain)
{
    const QString elsewhere = createDir(root() + "/elsewhere");
    createFile(elsewhere + "/linked.dm_84", "demo");
    const QString other = createDir(root() + "/other");
    createFile(other + "/other.dm_84", "demo");
    const auto remove = [&] { return QDir(demoDir()).removeRecursively(); };
    const struct
    {
        const char* change;
        std::function<bool()> takeAway;
        std::function<bool()> putBack;
        QStringList shown;
    } cases[] = {
        {"removed and made again",
         remove,
         [&] { return !createFile(demoDir() + "/made.dm_84", "demo").isEmpty(); },
         {"made.dm_84"}},
        {"moved away and made again",
         [&] { return QDir().rename(demoDir(), root() + "/moved-away"); },
         [&] { return !createFile(demoDir() + "/again.dm_84", "demo").isEmpty(); },
         {"again.dm_84"}},
        {"replaced by a link",
         remove,
         [&] { return QFile::link(elsewhere, demoDir()); },
         {"linked.dm_84"}},
        // A link made to lead elsewhere: nothing changes in the folders it led to.
        {"its link led elsewhere",
         [] { return true; },
         [&] {
             return QFile::link(other, demoDir() + ".new") &&
                    ::rename(QFile::encodeName(demoDir() + ".new").constData(),
                             QFile::encodeName(demoDir()).constData()) == 0;
         },
         {"other.dm_84"}},
    };
    createFile(demoDir() + "/first.dm_84", "demo");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_EQ(demoPaths(), QStringList({"first.dm_84"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(c.takeAway());
        if (!QFileInfo(demoDir()).isSymLink()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return demoPaths().isEmpty(); }))
                << demoPaths().join(u' ').toStdString();
            EXPECT_TRUE(tree()->showsEmptyText());
        }
        ASSERT_TRUE(c.putBack());
        EXPECT_TRUE(QTest::qWaitFor([&] { return demoPaths() == c.shown; }))
            << demoPaths().join(u' ').toStdString();
        // From then on the demo folder itself is followed again.
        const QString later = QFileInfo(demoDir()).canonicalFilePath() + "/later.dm_84";
        createFile(later, "demo");
        EXPECT_TRUE(QTest::qWaitFor([&] { return demoPaths().contains("later.dm_84"); }))
            << demoPaths().join(u' ').toStdString();
        ASSERT_TRUE(QFile::remove(later));
    }
}

TEST_F(LibraryFollow, TheRowsAtTheTopStayWhileDemosAreAddedBelowOrAbove)
{
    for (int i = 0; i < 200; ++i)
        createFile(demoDir() + QStringLiteral("/many/m%1.dm_84").arg(i, 3, 10, QChar('0')));
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    doubleClickNode("many");
    clickNode("many/m150.dm_84");
    const QModelIndex top = tree()->indexAt(QPoint(0, 0));
    ASSERT_TRUE(top.isValid());
    const QString topPath = tree()->library().relativePath(tree()->demoModel()->entryOf(top));
    ASSERT_NE(topPath, QStringLiteral("many"));

    createFile(demoDir() + "/many/a-first.dm_84");
    ASSERT_TRUE(waitForFollowedChange());
    const QModelIndex nowTop = tree()->indexAt(QPoint(0, 0));
    EXPECT_EQ(tree()->library().relativePath(tree()->demoModel()->entryOf(nowTop)), topPath);
    EXPECT_EQ(selected(), QStringLiteral("many/m150.dm_84"));
}

TEST_F(LibraryFollow, AnArchiveOfAThousandDemosUnpackedMakesOneUpdate)
{
    createFile(demoDir() + "/old.dm_84");
    const QString staging = createDir(root() + "/staging/archive");
    for (int i = 0; i < 1000; ++i) {
        const QString name = QStringLiteral("/d%1.dm_84").arg(i, 4, 10, QChar('0'));
        createFile(staging + name, "demo");
        createFile(staging + name + ".txt", "note");
    }
    QProcess pack;
    pack.start(QStringLiteral("tar"),
               {QStringLiteral("-cf"), root() + "/archive.tar", QStringLiteral("-C"),
                root() + "/staging", QStringLiteral("archive")});
    ASSERT_TRUE(pack.waitForFinished(10000) && pack.exitCode() == 0);
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);

    // Unpacked by another program while the window runs, its reports arriving as it goes.
    QSignalSpy rebuilt(tree()->demoModel(), &QAbstractItemModel::modelReset);
    QProcess unpack;
    unpack.start(QStringLiteral("tar"),
                 {QStringLiteral("-xf"), root() + "/archive.tar", QStringLiteral("-C"), demoDir()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return unpack.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(unpack.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return demoPaths().size() == 1002; })) << demoPaths().size();
    // Nothing more comes after the burst.
    QSignalSpy noticed(follower(), &library::LibraryFollower::changed);
    EXPECT_FALSE(noticed.wait(library::LibraryFollower::LatestMs));
    // One update for the thousand changes; a machine so busy that the unpacking stops for
    // longer than the quiet period makes a second (an update a change or a batch, many more).
    EXPECT_GE(rebuilt.count(), 1);
    EXPECT_LE(rebuilt.count(), 2);
}

TEST_F(LibraryFollow, AnActiveSearchDecidesOnTheDemosThatArrive)
{
    createFile(demoDir() + "/cup/final.dm_84");
    createFile(demoDir() + "/cup/semi.dm_84");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    auto* box = control<QLineEdit>("txtSearch");
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("final"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return shownRows() == QStringList({"cup", "cup/final.dm_84"});
    })) << shownRows().join(u' ').toStdString();
    clickNode("cup/final.dm_84");

    createFile(demoDir() + "/cup/final-replay.dm_84");
    createFile(demoDir() + "/cup/quarter.dm_84");
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return shownRows() == QStringList({"cup", "cup/final-replay.dm_84", "cup/final.dm_84"});
    })) << shownRows().join(u' ').toStdString();
    EXPECT_EQ(box->text(), QStringLiteral("final"));
    EXPECT_EQ(current(), QStringLiteral("cup/final.dm_84"));
}

TEST_F(LibraryFollow, ARenameInPlaceAndAnOpenQuestionComeFirst)
{
    createFile(demoDir() + "/final.dm_84");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    clickNode("final.dm_84");
    pressKeyOnTree(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("grand"));

    // A demo arriving meanwhile waits: the edit stays open with what was typed.
    createFile(demoDir() + "/arrived.dm_84");
    QSignalSpy noticed(follower(), &library::LibraryFollower::changed);
    ASSERT_TRUE(noticed.wait(5000));
    ASSERT_TRUE(noticed.wait(5000)); // again, still postponed
    EXPECT_TRUE(tree()->isEditingLabel());
    EXPECT_EQ(editor->text(), QStringLiteral("grand"));
    EXPECT_FALSE(demoPaths().contains("arrived.dm_84"));
    QTest::keyClicks(editor, QStringLiteral("-final.dm_84"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return demoPaths() == QStringList({"arrived.dm_84", "grand-final.dm_84"});
    })) << demoPaths().join(u' ').toStdString();
    EXPECT_EQ(current(), QStringLiteral("grand-final.dm_84"));

    // A question open in a dialog of the window: the tree changes once it is answered.
    QMessageBox question(QMessageBox::Question, QStringLiteral("Krellix"),
                         QStringLiteral("Delete?"), QMessageBox::Yes | QMessageBox::No, &window());
    question.setWindowModality(Qt::WindowModal);
    question.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&question));
    ASSERT_NE(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(QFile::remove(demoDir() + "/arrived.dm_84"));
    ASSERT_TRUE(noticed.wait(5000));
    EXPECT_TRUE(demoPaths().contains("arrived.dm_84"));
    EXPECT_EQ(current(), QStringLiteral("grand-final.dm_84"));
    question.close();
    ASSERT_TRUE(waitForFollowedChange());
    EXPECT_EQ(demoPaths(), QStringList({"grand-final.dm_84"}));
}

} // namespace
} // namespace krellix::test
