#include "tests/windowfixture.h"

#include <QAction>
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
            if (action->isVisible())
                names << action->objectName() + (action->isSeparator() ? "-" : "");
        }
        return names;
    }

    // Picks an entry of the menu a right click opened on the node, as the user does.
    void chooseFromMenu(const QString& path, const char* entry)
    {
        clickNode(path, Qt::RightButton);
        ASSERT_TRUE(menu()->isVisible()) << path.toStdString();
        QAction* action = control<QAction>(entry);
        ASSERT_TRUE(action->isVisible()) << entry;
        action->trigger();
        menu()->hide();
    }

    QString current() { return window().CurrentNode() ? window().CurrentNode()->FullPath() : ""; }
    QString selected() { return tree()->selectedNode() ? tree()->selectedNode()->FullPath() : ""; }
};

TEST_F(ContextMenu, RightClickOpensTheMenuThatFitsTheItemBesideThePointer)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const QStringList demoEntries{"mnuExecute",   "mnuReload", "mnuSep1-", "mnuRename",
                                  "mnuDuplicate", "mnuDelete", "mnuSep2-", "mnuNotes"};
    const QStringList folderEntries{"mnuExplore", "mnuReload",    "mnuSep1-",
                                    "mnuRename",  "mnuDuplicate", "mnuDelete"};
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
        const QPoint pointer = tree()->viewport()->mapTo(
            tree(), tree()->visualItemRect(node(c.path)->item()).center());
        EXPECT_EQ(menu()->pos(), window().mapToGlobal(tree()->pos() + pointer + QPoint(12, 7)));
        menu()->hide();
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ContextMenu, OnlyALeftDoubleClickOnADemoOrExecutePlaysIt)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    doubleClickNode("clan/week1");
    const QPoint demoAt = [&] {
        node("clan/n.dm_84")->EnsureVisible();
        return tree()->visualItemRect(node("clan/n.dm_84")->item()).center();
    }();
    QTest::mouseClick(tree()->viewport(), Qt::RightButton, {}, demoAt);
    QTest::mouseDClick(tree()->viewport(), Qt::RightButton, {}, demoAt);
    menu()->hide();
    EXPECT_EQ(current(), "clan/n.dm_84");

    doubleClickNode("clan/n.dm_84");
    GameStart played;
    ASSERT_TRUE(waitForGameStart(played));
    EXPECT_TRUE(played.config.contains("clan/n")) << played.config.toStdString();

    chooseFromMenu("top.dm_84", "mnuExecute");
    ASSERT_TRUE(waitForGameStart(played, 2));
    EXPECT_TRUE(played.config.contains("top")) << played.config.toStdString();
    EXPECT_EQ(gameStartCount(), 2) << "something else started the game";
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ContextMenu, F5AndReloadRebuildKeepingTheCurrentItem)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    pressKeyOnTree(Qt::Key_F5);
    EXPECT_EQ(window().CurrentNode(), nullptr);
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
        TreeNode* before = node("clan/week1/m.dm_83");
        w.reload();
        EXPECT_NE(node(w.added), nullptr) << "the tree was not read again";
        EXPECT_NE(node("clan/week1/m.dm_83"), before);
        EXPECT_EQ(current(), "clan/week1/m.dm_83");
        EXPECT_EQ(selected(), "clan/week1/m.dm_83");
    }

    // Keys without a meaning here leave the tree as it is.
    TreeNode* before = node("clan/week1/m.dm_83");
    for (Qt::Key key : {Qt::Key_F3, Qt::Key_F6, Qt::Key_Insert})
        pressKeyOnTree(key);
    EXPECT_EQ(node("clan/week1/m.dm_83"), before);
    EXPECT_TRUE(dialogs.messages().isEmpty());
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

    // An existing note is opened as it is, never written to.
    createFile(newNote, "written in the editor");
    chooseFromMenu("clan/n.dm_84", "mnuNotes");
    chooseFromMenu("clan/week1/m.dm_83", "mnuNotes");
    EXPECT_EQ(openedPaths(3), (QStringList{newNote, newNote, oldNote}));
    EXPECT_EQ(readFile(newNote), "written in the editor");
    EXPECT_EQ(readFile(oldNote), "m note");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(ContextMenu, ExploreOpensTheFolderItself)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    chooseFromMenu("clan/week1", "mnuExplore");
    EXPECT_EQ(openedPaths(1), QStringList{demoDir() + "/clan/week1"});
    chooseFromMenu("clan", "mnuExplore");
    EXPECT_EQ(openedPaths(2), (QStringList{demoDir() + "/clan/week1", demoDir() + "/clan"}));
}

} // namespace
} // namespace krellix::test
