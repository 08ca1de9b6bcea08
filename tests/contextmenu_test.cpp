/*
 * Drives the tree's context menu in a running window as a user would, with clicks and keys, and
 * checks what follows in the menu, the tree, the files on disk, the started game and the opened
 * paths. The fixture lays out a few demos and one note before each test, and the test then starts
 * the window itself, so that it can add files of its own first. Answers to message boxes are laid
 * ready before the step that raises them. The lists of opened paths and messages grow through a
 * test, so later checks count the earlier entries too.
 */
#include "tests/windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

#include <functional>

namespace krellix::test {
namespace {

class ContextMenu : public WindowWorld
{
protected:
    void SetUp() override
    {
        // Runs first, as the base prepares the place the files below go to. Of these demos only
        // m.dm_83 has a note; the Notes tests rely on n.dm_84 and top.dm_84 having none.
        WindowWorld::SetUp();
        createFile("game/etpro/demos/top.dm_84", "top");
        createFile("game/etpro/demos/clan/n.dm_84", "n");
        createFile("game/etpro/demos/clan/week1/m.dm_83", "m");
        createFile("game/etpro/demos/clan/week1/m.dm_83.txt", "m note");
    }

    QMenu* menu() { return control<QMenu>("mnuFile"); }

    // The entries the user sees, separators marked with "-".
    QStringList shownEntries()
    {
        QStringList names;
        for (QAction* action : menu()->actions()) {
            // Entries that do not fit the clicked item are hidden rather than removed, so the
            // action list alone would not tell what the user sees.
            if (action->isVisible())
                names << action->objectName() + (action->isSeparator() ? "-" : "");
        }
        return names;
    }

    // Picks an entry of the menu a right click opened on the node, as the user does.
    void chooseFromMenu(const QString& path, const char* entry)
    {
        // A failed ASSERT in here leaves only this helper: the calling test goes on, and its own
        // checks then fail as well.
        clickNode(path, Qt::RightButton);
        ASSERT_TRUE(menu()->isVisible()) << path.toStdString();
        QAction* action = control<QAction>(entry);
        ASSERT_TRUE(action->isVisible()) << entry;
        // Triggering the action directly does not close the menu as a real click on it would, so
        // it is hidden by hand for the next right click.
        action->trigger();
        menu()->hide();
    }
};

TEST_F(ContextMenu, RightClickOpensTheMenuThatFitsTheItemBesideThePointer)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const QStringList demoEntries{"mnuExecute",   "mnuReload", "mnuSep1-", "mnuRename",
                                  "mnuDuplicate", "mnuDelete", "mnuSep2-", "mnuNotes"};
    // A folder has Explore in place of Execute and no Notes, and the separator before Notes goes
    // with it, so that the menu does not end in a line.
    const QStringList folderEntries{"mnuExplore", "mnuReload",    "mnuSep1-",
                                    "mnuRename",  "mnuDuplicate", "mnuDelete"};
    // Demos and folders alternate because one menu serves both: entries shown or hidden for the
    // item before must be set anew each time.
    const struct
    {
        const char* path;
        const QStringList& entries;
    } cases[] = {
        {"clan/week1/m.dm_83", demoEntries},
        {"clan/week1", folderEntries},
        {"top.dm_84", demoEntries},
        {"clan", folderEntries},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        clickNode(c.path);
        EXPECT_EQ(current(), c.path);
        EXPECT_FALSE(menu()->isVisible()) << "a left click opened the menu";

        clickNode(c.path, Qt::RightButton);
        ASSERT_TRUE(menu()->isVisible());
        EXPECT_EQ(shownEntries(), c.entries);
        EXPECT_EQ(current(), c.path);
        EXPECT_EQ(selected(), c.path);
        // The menu's corner lies 12 by 7 pixels (180 by 105 twips) off the pointer.
        const QPoint pointer = tree()->viewport()->mapTo(tree(), centreOf(node(c.path)));
        // Menu positions are global, so the point is carried from the viewport to the tree, then
        // to the window, then to the screen before the comparison.
        EXPECT_EQ(menu()->pos(), window().mapToGlobal(tree()->pos() + pointer + QPoint(12, 7)));
        menu()->hide();
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ContextMenu, OnlyALeftDoubleClickOnADemoOrExecutePlaysIt)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    // Neither this double click on a folder nor the right double click below may start the game;
    // the count of two starts at the end proves it for both.
    doubleClickNode("clan/week1");
    // Worked out once, so that the click and the double click land on the same spot.
    const QPoint demoAt = [&] { return centreOf(node("clan/n.dm_84")); }();
    QTest::mouseClick(tree()->viewport(), Qt::RightButton, {}, demoAt);
    QTest::mouseDClick(tree()->viewport(), Qt::RightButton, {}, demoAt);
    menu()->hide();
    EXPECT_EQ(current(), "clan/n.dm_84");

    doubleClickNode("clan/n.dm_84");
    GameStart played;
    ASSERT_TRUE(waitForGameStart(played));
    EXPECT_TRUE(played.config.contains("clan/n")) << played.config.toStdString();

    chooseFromMenu("top.dm_84", "mnuExecute");
    // Waits for the second start, as the one from the double click is already counted.
    ASSERT_TRUE(waitForGameStart(played, 2));
    EXPECT_TRUE(played.config.contains("top")) << played.config.toStdString();
    EXPECT_EQ(gameStartCount(), 2) << "something else started the game";
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ContextMenu, F5AndReloadRebuildKeepingTheCurrentItem)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    // With nothing chosen yet, a reload must not pick an item by itself.
    pressKeyOnTree(Qt::Key_F5);
    EXPECT_FALSE(window().CurrentNode());
    EXPECT_EQ(selected(), "");

    clickNode("clan/week1/m.dm_83");
    const struct
    {
        const char* way;
        std::function<void()> reload;
        const char* added;
    } ways[] = {
        {"F5", [&] { pressKeyOnTree(Qt::Key_F5); }, "clan/week1/added.dm_84"},
        {"Reload", [&] { chooseFromMenu("clan/week1/m.dm_83", "mnuReload"); }, "top2.dm_83"},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        createFile(demoDir() + "/" + w.added);
        // Kept only to be compared: a different node for the same path shows that the tree was
        // built anew, not merely left as it was.
        const TreeNode before = node("clan/week1/m.dm_83");
        w.reload();
        EXPECT_TRUE(node(w.added)) << "the tree was not read again";
        EXPECT_NE(node("clan/week1/m.dm_83"), before);
        EXPECT_EQ(current(), "clan/week1/m.dm_83");
        EXPECT_EQ(selected(), "clan/week1/m.dm_83");
    }

    // Keys without a meaning here leave the tree as it is.
    const TreeNode before = node("clan/week1/m.dm_83");
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F6, Qt::Key_Insert})
        pressKeyOnTree(key);
    // The same node as before means no rebuild took place.
    EXPECT_EQ(node("clan/week1/m.dm_83"), before);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ContextMenu, TreeKeepsTheFocusThroughARebuildThatSelectsNothing)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    // Both ways take the current item off the disk, so the rebuild finds nothing to select again.
    // They run in this order on one window, and the second needs top.dm_84, which the first leaves
    // alone.
    const struct
    {
        const char* way;
        std::function<void()> rebuild;
        const char* added;
    } ways[] = {
        {"F5 on a vanished folder",
         [&] {
             clickNode("clan/week1");
             QDir(demoDir() + "/clan/week1").removeRecursively();
             pressKeyOnTree(Qt::Key_F5);
         },
         "after-reload.dm_84"},
        {"Delete, Yes",
         [&] {
             clickNode("top.dm_84");
             // Set before the key is pressed, as the question comes up while the key is handled.
             dialogs.answerMessage(IDYES);
             pressKeyOnTree(Qt::Key_Delete);
             EXPECT_FALSE(exists(demoDir() + "/top.dm_84"));
         },
         "after-delete.dm_84"},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        w.rebuild();
        EXPECT_EQ(current(), "");
        // An ASSERT, since the key below is sent to whatever widget has the focus, and there may
        // be none.
        ASSERT_EQ(QApplication::focusWidget(), tree());
        // The next F5 goes where the focus is, as the user's key does.
        createFile(demoDir() + "/" + w.added);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        EXPECT_TRUE(node(w.added)) << "the tree was not read again";
    }
}

TEST_F(ContextMenu, NotesCreatesAMissingNoteEmptyAndOpensIt)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const QString newNote = demoDir() + "/clan/n.dm_84.txt";
    const QString oldNote = demoDir() + "/clan/week1/m.dm_83.txt";

    chooseFromMenu("clan/n.dm_84", "mnuNotes");
    EXPECT_EQ(openedPaths(1), QStringList{newNote});
    EXPECT_TRUE(exists(newNote));
    EXPECT_EQ(readFile(newNote), "");
    EXPECT_TRUE(treeLines().contains("clan/n.dm_84 [4]"));
    settleFollowing();

    // An existing note is opened as it is, never written to.
    createFile(newNote, "written in the editor");
    settleFollowing();
    chooseFromMenu("clan/n.dm_84", "mnuNotes");
    chooseFromMenu("clan/week1/m.dm_83", "mnuNotes");
    // The first entry is from the note's creation above; the two others are the notes just opened.
    EXPECT_EQ(openedPaths(3), (QStringList{newNote, newNote, oldNote}));
    EXPECT_EQ(readFile(newNote), "written in the editor");
    EXPECT_EQ(readFile(oldNote), "m note");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ContextMenu, NotesTellsTheNoteFromOtherFilesMatchingItsName)
{
    // "?" is a plain character of these names, never a pattern.
    createFile("game/etpro/demos/x?.dm_84", "x");
    // Taken as a pattern, "x?.dm_84.txt" would match this file, and the other demo's note would be
    // opened instead of a new one being made.
    createFile("game/etpro/demos/xy.dm_84.txt", "another demo's note");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    chooseFromMenu("x?.dm_84", "mnuNotes");
    EXPECT_EQ(openedPaths(1), QStringList{demoDir() + "/x?.dm_84.txt"});
    EXPECT_TRUE(exists(demoDir() + "/x?.dm_84.txt"));
    EXPECT_EQ(readFile(demoDir() + "/xy.dm_84.txt"), "another demo's note");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ContextMenu, NotesOnADemoGoneSinceTheTreeWasReadOnlyRebuildsTheTree)
{
    // Another demo matching the name as a pattern is no stand-in for it.
    const QString cases[] = {"clan/n.dm_84", "x?.dm_84"};
    createFile("game/etpro/demos/x?.dm_84", "x");
    createFile("game/etpro/demos/xy.dm_84", "y");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    for (const QString& demo : cases) {
        SCOPED_TRACE(demo.toStdString());
        // The file goes but its node stays, as the tree was read before; the right click below
        // still finds it.
        QFile::remove(demoDir() + "/" + demo);
        chooseFromMenu(demo, "mnuNotes");
        EXPECT_FALSE(exists(demoDir() + "/" + demo + ".txt")) << "an orphan note was made";
        EXPECT_FALSE(node(demo)) << "the tree was not read again";
        // This demo matches "x?.dm_84" as a pattern, so a check by pattern would take the removed
        // demo for present.
        EXPECT_TRUE(node("xy.dm_84"));
        // As after a reload: the current item is looked for again, and is not there.
        EXPECT_EQ(current(), "");
        EXPECT_EQ(selected(), "");
    }
    // Nothing went to the editor: the next note opened is the first it sees.
    chooseFromMenu("xy.dm_84", "mnuNotes");
    // The list holds every path opened so far, so an earlier opening would show up here as an
    // extra entry.
    EXPECT_EQ(openedPaths(1), QStringList{demoDir() + "/xy.dm_84.txt"});
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ContextMenu, NoteThatCannotBeCreatedIsReportedAndNotOpened)
{
    // 246 letters and ".dm_84" make 252 characters, within the usual limit of 255 for a file name;
    // ".txt" brings the note to 256, so the demo can exist but its note cannot.
    const QString tooLong = QString(246, 'l') + ".dm_84"; // its note passes the name limit
    const QString cases[] = {"clan/n.dm_84", tooLong};
    createDir(demoDir() + "/clan/n.dm_84.txt"); // a folder where the note would go
    createFile(demoDir() + "/" + tooLong, "l");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    for (const QString& demo : cases) {
        SCOPED_TRACE(demo.toStdString());
        dialogs.answerMessage();
        chooseFromMenu(demo, "mnuNotes");
        // Stops here when no message came, as last() needs a list that is not empty.
        ASSERT_FALSE(dialogs.messages().isEmpty());
        const Message& message = dialogs.messages().last();
        EXPECT_EQ(message.text,
                  window().texts().errNoteNotCreated + "\r\n" + demoDir() + "/" + demo + ".txt");
        EXPECT_EQ(message.title, "Krellix ");
        EXPECT_EQ(message.flags, MB_ICONINFORMATION);
    }
    // One message for each case, so no failure was reported twice.
    EXPECT_EQ(dialogs.messages().size(), 2);
    // The folder in the note's place must not be removed or replaced to make room for the note.
    EXPECT_TRUE(QFileInfo(demoDir() + "/clan/n.dm_84.txt").isDir());
    // Nothing went to the editor: the next note opened is the first it sees.
    chooseFromMenu("top.dm_84", "mnuNotes");
    EXPECT_EQ(openedPaths(1), QStringList{demoDir() + "/top.dm_84.txt"});
}

TEST_F(ContextMenu, ExploreOpensTheFolderItself)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    chooseFromMenu("clan/week1", "mnuExplore");
    // The path is that of the clicked folder, not of the one that holds it.
    EXPECT_EQ(openedPaths(1), QStringList{demoDir() + "/clan/week1"});
    chooseFromMenu("clan", "mnuExplore");
    EXPECT_EQ(openedPaths(2), (QStringList{demoDir() + "/clan/week1", demoDir() + "/clan"}));
}

} // namespace
} // namespace krellix::test
