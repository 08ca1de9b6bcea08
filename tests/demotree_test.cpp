/*
 * Checks how the files below a mod's demo folder become the lines of the main window's tree. Each
 * DemoTree test lays out files, folders or links, starts the window, which builds the first tree,
 * and compares nodes, keys or images with what it expects; several then change the disk and
 * rebuild. In the expected lines the number in brackets is the node's image: 1 for a folder with
 * something to show, 3 for one without, 4 for a demo, 5 for a demo whose note has text. The file
 * name rule is tested alone, without a window.
 */
#include "tests/linkladder.h"
#include "tests/windowfixture.h"

#include "core/library/demonames.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

namespace krellix::test {
namespace {

// As many characters as the pattern is long are taken from the end of the name, and they must
// begin with the pattern's fixed part. "match1.dm_84" ends in "dm_84" and passes; "match1.dm_840"
// ends in "m_840" and "match1.dm_8" in ".dm_8", so both fail.
TEST(DemoRule, TailOfThePatternLengthBeginsWithItsCore)
{
    const struct
    {
        const char* name;
        bool demo;
    } cases[] = {
        {"match1.dm_83", true},
        {"match1.dm_84", true},
        {"dm_84", true},
        {"xdm_zz", true},
        {"a.dm_..", true},
        {"match1.DM_84", false},
        {"match1.dm_8", false},
        {"match1.dm_840", false},
        {"match1.dm_84.txt", false},
        {"dm_8", false},
        {"", false},
        {"match1.dm-84", false},
        // The relay's recordings, and only of the protocol their relays record.
        {"final.tv_84", true},
        {"tv_84", true},
        {"final.tv_83", false},
        {"final.TV_84", false},
        {"final.tv_84.txt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(library::IsDemoFileName(QString::fromUtf8(c.name), library::DemoNamePattern),
                  c.demo)
            << c.name;
    // The "?" only count in the length, wherever they stand.
    EXPECT_TRUE(library::IsDemoFileName(u"zabx", u"?a?"));
    // The pattern is three long, so the tail of "zabx" is "abx", which begins with "a". The tail
    // of "zxab" is "xab", which fails although its "a" stands just where the pattern has it.
    EXPECT_FALSE(library::IsDemoFileName(u"zxab", u"?a?"));
}

class DemoTree : public WindowWorld
{
protected:
    // Rebuilds the tree from what is on disk now, with no selection to keep and no item to pick.
    void refresh()
    {
        bool keepSelection = false;
        QString itemToSelect;
        window().DemoListRefresh(keepSelection, itemToSelect);
    }

    // Nodes count from 1. A demo has no key and adds an empty string, so positions here match
    // those in treeLines().
    QStringList keys()
    {
        QStringList found;
        for (int i = 1; i <= tree()->Nodes().Count(); ++i)
            found << tree()->Nodes()(i).Key();
        return found;
    }
};

// Letter case is ignored in the order, so "alpha" stands before "Beta". A folder that holds only
// an empty folder still counts as filled, while one with nothing but notes and other files does
// not. The file system must tell match1.DM_84 from match1.dm_84.
TEST_F(DemoTree, FoldersFirstThenDemosWithKeysImagesAndNotes)
{
    createFile("game/etpro/demos/ spaced /s.dm_84"); // shown as named on disk, spaces and all
    createFile("game/etpro/demos/.hidden/h.dm_83");
    createDir("game/etpro/demos/alpha/empty");
    createFile("game/etpro/demos/Beta/x.dm_84");
    createFile("game/etpro/demos/Beta/x.dm_84.txt", "n");
    createFile("game/etpro/demos/notesonly/n.txt", "note");
    createFile("game/etpro/demos/notesonly/readme");
    createDir("game/etpro/demos/z.dm_84.txt"); // named like a note, but a folder
    for (const char* name : {".h.dm_84", "a.dm_84", "dm_84", "match1.DM_84", "match1.dm_8",
                             "match1.dm_84", "match1.dm_840", "xdm_zz", "z.dm_84"})
        createFile(QStringLiteral("game/etpro/demos/") + name);
    // Leaves a.dm_84 at image 4, while the one-character note below gives match1.dm_84 image 5.
    createFile("game/etpro/demos/a.dm_84.txt"); // an empty note
    createFile("game/etpro/demos/match1.dm_84.txt", "x");

    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const QStringList expected = {
        " spaced  [1]",  " spaced /s.dm_84 [4]", ".hidden [1]",  ".hidden/h.dm_83 [4]",
        "alpha [1]",     "alpha/empty [3]",      "Beta [1]",     "Beta/x.dm_84 [5]",
        "notesonly [3]", "z.dm_84.txt [3]",      ".h.dm_84 [4]", "a.dm_84 [4]",
        "dm_84 [4]",     "match1.dm_84 [5]",     "xdm_zz [4]",   "z.dm_84 [4]",
    };
    EXPECT_EQ(treeLines(), expected);
    // Folders are numbered in line order, nested ones included: alpha is k3, the folder inside it
    // k4, and Beta comes after with k5.
    const QStringList expectedKeys = {"k1", "",   "k2", "", "k3", "k4", "k5", "",
                                      "k6", "k7", "",   "", "",   "",   "",   ""};
    EXPECT_EQ(keys(), expectedKeys);
    for (int i = 1; i <= tree()->Nodes().Count(); ++i) {
        const TreeNode node = tree()->Nodes()(i);
        const bool folder = !node.Key().isEmpty();
        EXPECT_EQ(node.ExpandedImage(), folder ? 2 : 0) << node.FullPath().toStdString();
        // A demo's tag names its note file whether or not that file exists; xdm_zz has none and
        // still gets the path.
        const QString tag = folder ? QString() : demoDir() + "/" + node.FullPath() + ".txt";
        EXPECT_EQ(node.Tag(), tag) << node.FullPath().toStdString();
    }
    EXPECT_EQ(window().DemoFolder(), demoDir());
    EXPECT_FALSE(window().CurrentNode());
    EXPECT_FALSE(tree()->selectedNode());
}

TEST_F(DemoTree, KeysCountInHexadecimalAndRestartAtEachRebuild)
{
    // Seventeen folders pass both places where the digits change: the tenth gets kA and the
    // seventeenth k11. Since a rebuild starts again at k1, a key must not be kept across a
    // refresh.
    for (int i = 1; i <= 17; ++i)
        createDir(QStringLiteral("game/etpro/demos/f%1").arg(i, 2, 10, QChar('0')));
    const QStringList expected = {"k1", "k2", "k3", "k4", "k5", "k6", "k7",  "k8", "k9",
                                  "kA", "kB", "kC", "kD", "kE", "kF", "k10", "k11"};
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(keys(), expected);
    refresh();
    EXPECT_EQ(keys(), expected);
}

TEST_F(DemoTree, DemoFolderIsFoundInAnyLetterCaseAtEachRefresh)
{
    // The folder is looked up anew at each refresh, so one that appears after the start is found
    // without starting again.
    QDir(demoDir()).removeRecursively();
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(tree()->Nodes().Count(), 0);

    createFile("game/etpro/Demos/a.dm_84");
    refresh();
    EXPECT_EQ(window().DemoFolder(), modDir() + "/Demos");
    EXPECT_EQ(treeLines(), QStringList{"a.dm_84 [4]"});
    EXPECT_EQ(tree()->Nodes()(1).Tag(), modDir() + "/Demos/a.dm_84.txt");

    // The name the game writes wins over another letter case.
    createFile("game/etpro/demos/b.dm_84");
    refresh();
    EXPECT_EQ(window().DemoFolder(), demoDir());
    EXPECT_EQ(treeLines(), QStringList{"b.dm_84 [4]"});
}

TEST_F(DemoTree, EmptyOrMissingDemoFolderGivesAnEmptyTreeSilently)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(tree()->Nodes().Count(), 0);
    refresh();
    EXPECT_EQ(tree()->Nodes().Count(), 0);
    EXPECT_TRUE(tree()->isVisible());

    // The folder has to go before a file can take its name. Neither state is treated as an error:
    // no nodes and no message.
    QDir(demoDir()).removeRecursively();
    createFile("game/etpro/demos"); // a file where the folder should be
    refresh();
    EXPECT_EQ(tree()->Nodes().Count(), 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// Whether any pixel of the image's part differs from its first one.
bool holdsInk(const QImage& image, const QRect& part)
{
    // The top left pixel counts as background, so `part` must lie within the image. QRect's
    // bottom() and right() are the last row and column inside it, hence the <= in both loops.
    const QRgb background = image.pixel(part.topLeft());
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

TEST_F(DemoTree, EmptyFolderSaysWhereDemosComeFromInATextNothingActsOn)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_EQ(tree()->Nodes().Count(), 0);
    EXPECT_TRUE(tree()->showsEmptyText());
    EXPECT_EQ(tree()->emptyText(), "No demos yet. The game writes the demos you record into " +
                                       demoDir() +
                                       ": open the game's console and type /record to start "
                                       "recording, /stoprecord to stop.");
    QWidget* viewport = tree()->viewport();
    // A single item takes up only the top of the view, so the lower half must be bare once the
    // text is gone.
    const QRect lowerHalf(0, viewport->height() / 2, viewport->width(), viewport->height() / 2);
    EXPECT_TRUE(holdsInk(viewport->grab().toImage(), viewport->rect())) << "nothing painted";
    EXPECT_EQ(tree()->accessibleDescription(), tree()->emptyText()) << "a screen reader hears it";

    // Where the text stands, clicks and keys find no item.
    const QPoint onText = viewport->rect().center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, onText);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, onText);
    QTest::mouseClick(viewport, Qt::RightButton, {}, onText);
    EXPECT_FALSE(control<QMenu>("mnuFile")->isVisible());
    // With no item to act on, these keys must not open an editor, ask a question, select anything
    // or start the game.
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_Delete, Qt::Key_Down, Qt::Key_Space})
        pressKeyOnTree(key);
    EXPECT_FALSE(tree()->isEditingLabel());
    EXPECT_EQ(current(), "");
    EXPECT_EQ(selected(), "");
    EXPECT_EQ(gameStartCount(), 0);
    EXPECT_TRUE(dialogs.messages().isEmpty());

    // A folder is something to show: the text goes with the first item.
    createDir(demoDir() + "/clan");
    pressKeyOnTree(Qt::Key_F5);
    EXPECT_EQ(treeLines(), QStringList{"clan [3]"});
    EXPECT_FALSE(tree()->showsEmptyText());
    QDir(demoDir() + "/clan").removeRecursively();
    pressKeyOnTree(Qt::Key_F5);
    EXPECT_TRUE(tree()->showsEmptyText());

    createFile(demoDir() + "/first.dm_84");
    pressKeyOnTree(Qt::Key_F5);
    EXPECT_EQ(treeLines(), QStringList{"first.dm_84 [4]"});
    EXPECT_FALSE(tree()->showsEmptyText());
    EXPECT_FALSE(holdsInk(viewport->grab().toImage(), lowerHalf)) << "the text is still there";
    // The description has to go along with the text, or a screen reader would go on saying that
    // there are no demos.
    EXPECT_TRUE(tree()->accessibleDescription().isEmpty());
}

TEST_F(DemoTree, UnreadableFoldersShowEmpty)
{
    // Permission bits do not stop root, so the locked folder would list its demo and the expected
    // lines would not match.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every folder";
    createFile("game/etpro/demos/locked/a.dm_84");
    createFile("game/etpro/demos/b.dm_84");
    QFile::setPermissions(demoDir() + "/locked", {});
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(treeLines(), (QStringList{"locked [3]", "b.dm_84 [4]"}));

    QFile::setPermissions(demoDir(), {});
    refresh();
    EXPECT_EQ(tree()->Nodes().Count(), 0);
    // The outer folder comes first: until it can be entered again, the path to "locked" cannot be
    // reached.
    QFile::setPermissions(demoDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(demoDir() + "/locked",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(DemoTree, LinkBackToAFolderBeingListedIsShownEmpty)
{
    createFile("game/etpro/demos/a/b.dm_84");
    createFile("elsewhere/e.dm_84");
    // "up" leads to the demo folder and "self" to "a", and both are still being listed when the
    // scan meets the links, so following them would go round without end. "outside" leads to a
    // folder not yet listed and is followed like a plain one.
    ASSERT_TRUE(QFile::link(demoDir(), demoDir() + "/a/up"));
    ASSERT_TRUE(QFile::link(demoDir() + "/a", demoDir() + "/a/self"));
    ASSERT_TRUE(QFile::link(absolute("elsewhere"), demoDir() + "/outside"));
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const QStringList expected = {"a [1]",         "a/self [3]",  "a/up [3]",
                                  "a/b.dm_84 [4]", "outside [1]", "outside/e.dm_84 [4]"};
    EXPECT_EQ(treeLines(), expected);
}

TEST_F(DemoTree, EverySecondWayIntoAFolderShowsItEmpty)
{
    // On each rung "a" and "b" lead to the same next folder. The scan goes down "a" first, so each
    // "b" meets a folder already listed and stays empty. Following both would double the paths at
    // each rung, making eight for these three.
    makeLinkLadder(demoDir(), absolute("ladder"), 3);
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const QStringList expected = {"a [1]",     "a/a [1]", "a/a/a [1]", "a/a/a/x.dm_84 [4]",
                                  "a/a/b [3]", "a/b [3]", "b [3]"};
    EXPECT_EQ(treeLines(), expected);
}

TEST_F(DemoTree, ScanOfAWholeDiskCanBeEndedAndShowsWhatWasFound)
{
    createFile("game/etpro/demos/a.dm_84");
    // A link to the root gives the scan far more than 100 entries, so it is ended while still
    // inside this folder.
    ASSERT_TRUE(QFile::link("/", demoDir() + "/everything"));
    const int endAt = 100;
    dialogs.cancelProgressAt(endAt);
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);

    EXPECT_TRUE(tree()->library().cancelled());
    // The language's text with a number in place of each of its two markers.
    const QString number = "NUMBER";
    // The words go in before escaping and the digit groups after it, since escape() would turn the
    // parentheses into plain text. NUMBER is all letters, so it comes through unchanged and can be
    // found again.
    const QString pattern =
        QRegularExpression::escape(window().texts().itmScanCount.arg(number, number))
            .replace(number, "(\\d+)");
    const QRegularExpressionMatch told =
        QRegularExpression("^" + pattern + "$").match(dialogs.progressLabel());
    ASSERT_TRUE(told.hasMatch()) << dialogs.progressLabel().toStdString();
    // The limit applies to both counts together, so neither has to reach 100 alone.
    EXPECT_GE(told.captured(1).toInt() + told.captured(2).toInt(), endAt);
    EXPECT_EQ(node("everything").Image(), 1);
    EXPECT_EQ(node("a.dm_84").Image(), 4);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DemoTree, ThousandLevelsDeep)
{
    // One-letter names keep a path of 1000 levels to about 2000 characters.
    const int depth = 1000;
    QString relative;
    for (int level = 0; level < depth; ++level)
        relative += QStringLiteral("d/");
    createFile("game/etpro/demos/" + relative + "x.dm_84");

    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const TreeNodes nodes = tree()->Nodes();
    ASSERT_EQ(nodes.Count(), depth + 1);
    EXPECT_EQ(nodes(1).Image(), 1);
    EXPECT_EQ(nodes(depth).Image(), 1);
    // The deepest folder is the thousandth, and 3E8 is 1000 in hexadecimal.
    EXPECT_EQ(nodes(depth).Key(), QStringLiteral("k3E8"));
    EXPECT_EQ(nodes(depth + 1).FullPath(), relative + "x.dm_84");
    EXPECT_EQ(nodes(depth + 1).Image(), 4);
}

} // namespace
} // namespace krellix::test
