#pragma once

#include "app/frmmain.h"
#include "app/libraryservices.h"
#include "tests/fixture.h"
#include "tests/scripteddialogs.h"
#include "toolkit/treeview.h"

#include <memory>

namespace krellix::test {

// A TempWorld with the English language file, a game directory named by path.dat, and the
// window driven as a user does.
class WindowWorld : public TempWorld
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window and runs its load handler; a window that starts is shown.
    FrmMain::LoadResult start();
    FrmMain& window() { return *window_; }
    LibraryServices& services() { return *services_; }
    // Lets the window take up a change of the disk that the test just made, if the follower
    // tells of one within a few quiet periods, before the test acts on the tree again.
    void settleFollowing();
    // Changes the demo folder as another program does: a shell script run there, to its end.
    void otherProgram(const QString& script);
    bool hasWindow() const { return window_ != nullptr; }
    // Closes the window as the user does (runs the unload handler) and destroys it.
    void closeWindow();

    TreeView* tree();
    // The node whose FullPath is the given path, or a null node.
    TreeNode node(const QString& fullPath);
    // Where a click on the node lands (the node is made visible first).
    QPoint centreOf(const TreeNode& node);
    // The path of the node the tree shows selected; empty when none is.
    QString selected();
    // The path of the window's current item; empty when there is none.
    QString current();
    // Clicks a node with a mouse button, as the user does (the node is made visible first).
    void clickNode(const QString& fullPath, Qt::MouseButton button = Qt::LeftButton);
    void doubleClickNode(const QString& fullPath);
    void pressKeyOnTree(Qt::Key key);
    // Every node as "FullPath [Image]" in adding order, for one-glance asserts on the tree.
    QStringList treeLines();
    // Waits until the details of every listed demo have arrived.
    bool waitForDetails();

    template <typename T> T* control(const char* name)
    {
        T* found = window_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    ScriptedDialogs dialogs;

    // The file the next start() names, as the file manager or a shell does, and whether it
    // asks again how a demo from elsewhere is taken in.
    QString startFile;
    bool askAgain = false;

    // The game in the folder that path.dat names: the Windows game, or with nativeGame set
    // before SetUp, the native game, or with legacyGame ET: Legacy's client (etl.x86_64),
    // whose files are in the player's home path.
    bool nativeGame = false;
    bool legacyGame = false;
    // The mod folder of that game: its demos and the temporary config.
    QString gameModDir() const
    {
        return legacyGame ? legacyModDir() : nativeGame ? homeModDir() : modDir();
    }

private:
    std::unique_ptr<LibraryServices> services_;
    std::unique_ptr<FrmMain> window_;
};

// The same with the native game: the game folder holds et.x86 only.
class NativeWindowWorld : public WindowWorld
{
public:
    NativeWindowWorld() { nativeGame = true; }
};

// The same with ET: Legacy's client: the game folder holds etl.x86_64 only.
class LegacyWindowWorld : public WindowWorld
{
public:
    LegacyWindowWorld() { legacyGame = true; }
};

} // namespace krellix::test
