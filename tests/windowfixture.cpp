/*
 * Sets up a game world on disk, builds a window over it and drives that window with simulated
 * mouse and key events. SetUp writes the language file, one game and path.dat but starts nothing,
 * so start() comes before any helper that reads the tree. The window is given the services by
 * reference, so they are made before it and destroyed after it. Tests name nodes by full path and
 * read the tree back as text.
 */
#include "tests/windowfixture.h"

#include "core/store/detailscache.h"
#include "toolkit/demotreemodel.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace krellix::test {

void WindowWorld::SetUp()
{
    TempWorld::SetUp();
    installLanguage();
    // legacyGame wins when both flags are set. The choice is made once here, so a fixture sets its
    // flag in the constructor.
    if (legacyGame)
        installLegacyGame();
    else if (nativeGame)
        installNativeGame();
    else
        installGame();
    writePathDat(gameDir().toUtf8());
}

void WindowWorld::TearDown()
{
    window_.reset();
    services_.reset();
    TempWorld::TearDown();
}

FrmMain::LoadResult WindowWorld::start()
{
    // A start is a new program: its services are new too, made before the window.
    window_.reset();
    services_ = std::make_unique<LibraryServices>(store::detailsCacheFolder());
    window_ = std::make_unique<FrmMain>(programDir(), dialogs, *services_);
    // The file has to be named before Form_Load runs. With askAgain alone, an empty path is passed
    // on.
    if (!startFile.isEmpty() || askAgain)
        window_->setStartFile(startFile, askAgain);
    const FrmMain::LoadResult result = window_->Form_Load();
    // After any other result the window stays hidden but still exists, so hasWindow() is true.
    if (result == FrmMain::LoadResult::Running) {
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    return result;
}

void WindowWorld::settleFollowing()
{
    // The spy hears only signals sent after it is made. Without one, the wait runs its full three
    // quiet periods, which is no failure.
    QSignalSpy noticed(&services().follower(), &library::LibraryFollower::changed);
    noticed.wait(3 * library::LibraryFollower::QuietMs);
}

void WindowWorld::otherProgram(const QString& script)
{
    QProcess program;
    program.setWorkingDirectory(demoDir());
    // With -e the script stops at its first failing command, whose status then reaches the exit
    // code check.
    program.start(QStringLiteral("/bin/sh"), {QStringLiteral("-ec"), script});
    ASSERT_TRUE(program.waitForFinished(10000)) << script.toStdString();
    EXPECT_EQ(program.exitCode(), 0)
        << script.toStdString() << ": " << program.readAllStandardError().toStdString();
}

void WindowWorld::closeWindow()
{
    window_->close();
    window_.reset();
    services_.reset();
}

TreeView* WindowWorld::tree()
{
    return control<TreeView>("tvwDemos");
}

TreeNode WindowWorld::node(const QString& fullPath)
{
    const TreeNodes nodes = tree()->Nodes();
    for (int i = 1; i <= nodes.Count(); ++i)
        if (nodes(i).FullPath() == fullPath)
            return nodes(i);
    return TreeNode();
}

QPoint WindowWorld::centreOf(const TreeNode& node)
{
    // An item scrolled out of view has no usable rectangle. The point is in viewport coordinates,
    // so clicks go to the viewport.
    node.EnsureVisible();
    return tree()->visualRect(node.index()).center();
}

QString WindowWorld::selected()
{
    const TreeNode shown = tree()->selectedNode();
    return shown ? shown.FullPath() : QString();
}

QString WindowWorld::current()
{
    const TreeNode node = window().CurrentNode();
    return node ? node.FullPath() : QString();
}

void WindowWorld::clickNode(const QString& fullPath, Qt::MouseButton button)
{
    const TreeNode target = node(fullPath);
    ASSERT_TRUE(target) << fullPath.toStdString();
    QTest::mouseClick(tree()->viewport(), button, {}, centreOf(target));
}

void WindowWorld::doubleClickNode(const QString& fullPath)
{
    const TreeNode target = node(fullPath);
    ASSERT_TRUE(target) << fullPath.toStdString();
    const QPoint at = centreOf(target);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, at);
}

void WindowWorld::pressKeyOnTree(Qt::Key key)
{
    tree()->setFocus();
    QTest::keyClick(tree(), key);
}

bool WindowWorld::waitForDetails()
{
    return QTest::qWaitFor([this] {
        // Nodes are fetched anew at each poll, so demos listed meanwhile count too. A tree without
        // demos passes at once.
        const TreeNodes nodes = tree()->Nodes();
        for (int i = 1; i <= nodes.Count(); ++i) {
            if (nodes(i).isDemo() && !tree()->demoModel()->detailsOf(nodes(i).entry()))
                return false;
        }
        return true;
    });
}

QStringList WindowWorld::treeLines()
{
    QStringList lines;
    const TreeNodes nodes = tree()->Nodes();
    for (int i = 1; i <= nodes.Count(); ++i)
        lines << QStringLiteral("%1 [%2]").arg(nodes(i).FullPath()).arg(nodes(i).Image());
    return lines;
}

} // namespace krellix::test
