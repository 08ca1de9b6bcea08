/*
 * Drives the tree widget in an active window with synthesized mouse and keyboard input, and checks
 * the signals it sends, the rows and pictures it shows and the nodes it hands out. The fixture
 * creates files in a temporary folder, has the library scan them and gives the result to the tree.
 * Its signal handlers append to one string list, so a test can compare the content and the order
 * of events at once. Nodes have to be looked up after a scan, because the next scan leaves them
 * stale. The press and label editing tests run over tables of cases.
 */
#include "toolkit/treeview.h"

#include "core/library/demolibrary.h"
#include "toolkit/demotreemodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBitArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>

// Readable texts in failure messages.
static void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace krellix {
namespace {

// Every call makes a new icon with a cache key of its own, while copies of an icon share the key.
// The tests can therefore tell pictures apart by key instead of by pixels.
QIcon filledIcon(Qt::GlobalColor color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// A shown, active window holding the tree and a second control to move the focus to. Every
// event of the tree is written into `events`, in the order it arrives.
class TreeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs against a folder
        // that could not be created.
        ASSERT_TRUE(dir.isValid());
        // The layout makes both controls children of the window, which deletes them with itself.
        // That is why the fixture creates them with new and has no delete.
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(tree);
        layout->addWidget(other);
        window.resize(400, 300);
        tree->setTreeStyle(tvwTreelinesPictureText);
        tree->setImageList(&images);
        // Zero leaves the width of the indentation to the tree; the layout test below expects 16
        // to 22 pixels for it.
        tree->setIndentation(0);

        QObject::connect(tree, &TreeView::MouseDown,
                         [this](int button, int shift, float x, float y) {
                             events << QString("MouseDown %1 %2").arg(button).arg(shift);
                             lastPress = QPointF(x, y);
                         });
        QObject::connect(tree, &TreeView::NodeClick,
                         [this](TreeNode node) { events << "NodeClick " + node.Text(); });
        QObject::connect(tree, &TreeView::DblClick, [this] { events << "DblClick"; });
        QObject::connect(tree, &TreeView::KeyDown, [this](int code, int shift) {
            events << QString("KeyDown %1 %2").arg(code).arg(shift);
        });
        QObject::connect(tree, &TreeView::SelectionMovedByKeyboard,
                         [this](TreeNode node) { events << "Moved " + node.Text(); });
        // The handler answers through the reference `cancel`, so a test sets cancelEdits before
        // the edit ends. The node being edited is still known at this moment and goes into the
        // event text.
        QObject::connect(
            tree, &TreeView::AfterLabelEdit, [this](bool& cancel, const QString& text) {
                const TreeNode edited = tree->labelEditNode();
                events << "AfterLabelEdit " + text + " of " + (edited ? edited.Text() : "none");
                cancel = cancelEdits;
            });

        // Keyboard focus needs an active window, and activation arrives asynchronously, so the
        // set-up waits for it before a test sends any key.
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Creates the missing parent folders too. The file is flushed and closed when the QFile goes
    // out of scope, so a scan after the call sees its content.
    void createFile(const QString& path, const QByteArray& content = {})
    {
        const QString full = dir.filePath(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).absolutePath()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Shows the folder `demos` of the temporary directory as scanned now.
    void showDemos() { tree->setLibrary(library::DemoLibrary::scan(dir.filePath("demos"))); }

    // Folders a (holding a1, which holds x.dm_84, and a2.dm_84, which has a note) and an
    // empty one, then the demo b.dm_84, all at the top level.
    void showSample()
    {
        createFile("demos/a/a1/x.dm_84");
        createFile("demos/a/a2.dm_84");
        createFile("demos/a/a2.dm_84.txt", "note");
        ASSERT_TRUE(QDir().mkpath(dir.filePath("demos/empty")));
        createFile("demos/b.dm_84");
        showDemos();
        // The lookups have to follow showDemos, since the nodes belong to the build of the tree it
        // has just made. The final assertion catches a sample entry that the scan did not find.
        a = node("a");
        a1 = node("a/a1");
        x = node("a/a1/x.dm_84");
        a2 = node("a/a2.dm_84");
        empty = node("empty");
        b = node("b.dm_84");
        ASSERT_TRUE(a && a1 && x && a2 && empty && b);
    }

    // The path is relative to the scanned folder, as in "a/a1/x.dm_84", without "demos/" in front.
    TreeNode node(const QString& path) { return tree->nodeOf(tree->library().findExact(path)); }
    // The point is in viewport coordinates, which suits the mouse helpers here. A node inside a
    // closed folder has no row on screen, so its folders must be opened first.
    QPoint centerOf(const TreeNode& node) const { return tree->visualRect(node.index()).center(); }

    // What a user's double click delivers: press, release, double click, release.
    void doubleClick(Qt::MouseButton button, QPoint pos)
    {
        QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, pos);
        QTest::mouseDClick(tree->viewport(), button, Qt::NoModifier, pos);
        QTest::mouseRelease(tree->viewport(), button, Qt::NoModifier, pos);
    }

    // Asks the model for the picture it gives the view at this moment, so the key changes when a
    // folder opens or closes.
    static qint64 iconKey(const TreeNode& node)
    {
        return node.index().data(Qt::DecorationRole).value<QIcon>().cacheKey();
    }
    // Picture numbers start at 1 and the list at 0: imageKey(1) is the key of images.at(0), the
    // red icon.
    qint64 imageKey(int index) const { return images.at(index - 1).cacheKey(); }

    QTemporaryDir dir;
    // By picture number: 1 closed folder, 2 open folder, 3 folder without content, 4 demo, 5 demo
    // with a note. The tree gets the address of this list, so it is declared before the window and
    // outlives the tree.
    QList<QIcon> images{filledIcon(Qt::red), filledIcon(Qt::green), filledIcon(Qt::blue),
                        filledIcon(Qt::yellow), filledIcon(Qt::cyan)};
    QWidget window;
    TreeView* tree = new TreeView;
    QLineEdit* other = new QLineEdit;
    // Checks every change of the tree's model for consistency; a fault aborts the test.
    QAbstractItemModelTester modelTester{tree->model(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal};
    // Tests that look at a later step clear this list first, so that their expectation holds just
    // the events of that step.
    QStringList events;
    // Position of the latest press as the signal gave it, in units of 15 to a pixel.
    QPointF lastPress;
    bool cancelEdits = false;
    // Empty, and therefore false when tested, until showSample fills them.
    TreeNode a, a1, x, a2, empty, b;
};

TEST_F(TreeViewTest, NodesAreTheLibrarysEntriesInScanOrder)
{
    // Positions run from 1 to Count() and walk the tree depth first: a folder is followed by its
    // content before its next sibling, whether it is open or not.
    showSample();
    const TreeNodes nodes = tree->Nodes();
    ASSERT_EQ(nodes.Count(), 6);
    QStringList byPosition;
    for (int position = 1; position <= nodes.Count(); ++position) {
        const TreeNode at = nodes(position);
        // Builds "path key [picture/expanded picture] tag". The temporary folder's own path is cut
        // off the tag, so the expected texts do not depend on where the test runs.
        byPosition << QStringLiteral("%1 %2 [%3/%4] %5")
                          .arg(at.FullPath(), at.Key())
                          .arg(at.Image())
                          .arg(at.ExpandedImage())
                          .arg(at.Tag().isEmpty() ? "-" : at.Tag().mid(dir.path().size()));
    }
    // Folders get the keys k1 to k3 in scan order. Demos have an empty key, hence the two blanks,
    // and 0 as expanded picture. Their tag is the path of the note even where no note exists: x
    // has none, yet its tag names x.dm_84.txt.
    const QStringList expected = {
        "a k1 [1/2] -",
        "a/a1 k2 [1/2] -",
        "a/a1/x.dm_84  [4/0] /demos/a/a1/x.dm_84.txt",
        "a/a2.dm_84  [5/0] /demos/a/a2.dm_84.txt",
        "empty k3 [3/2] -",
        "b.dm_84  [4/0] /demos/b.dm_84.txt",
    };
    EXPECT_EQ(byPosition, expected);
    // Positions just outside 1 to 6 give an empty node instead of failing.
    EXPECT_FALSE(nodes(0));
    EXPECT_FALSE(nodes(7));
    EXPECT_EQ(x.parent(), a1);
    EXPECT_FALSE(b.parent());
    EXPECT_TRUE(a.index().isValid() && !a.index().parent().isValid());
}

// A relay's recording has a picture of its own beside the demos', with a note and without.
TEST_F(TreeViewTest, RelayRecordingHasItsOwnPicture)
{
    createFile("demos/final.tv_84");
    createFile("demos/noted.tv_84");
    createFile("demos/noted.tv_84.txt", "note");
    createFile("demos/match.dm_84");
    showDemos();
    EXPECT_EQ(node("final.tv_84").Image(), Relay);
    EXPECT_EQ(node("noted.tv_84").Image(), RelayNote);
    EXPECT_EQ(node("match.dm_84").Image(), Demo);
}

TEST_F(TreeViewTest, RebuildIsOneResetAndLeavesEveryOldNodeStale)
{
    showSample();
    // The spies are attached after the first build, so they count the signals of the second one
    // alone.
    QSignalSpy aboutToReset(tree->model(), &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(tree->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserting(tree->model(), &QAbstractItemModel::rowsAboutToBeInserted);
    QSignalSpy removing(tree->model(), &QAbstractItemModel::rowsAboutToBeRemoved);
    const TreeNode before = x;
    createFile("demos/c.dm_84");

    showDemos();

    EXPECT_EQ(aboutToReset.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserting.count(), 0);
    EXPECT_EQ(removing.count(), 0);
    // The file of x is still there and is listed again, but a node belongs to the build it came
    // from. Code that keeps nodes across a rebuild must look them up again, as the next lines do.
    EXPECT_FALSE(before) << "a node from before the rebuild still names an item";
    EXPECT_FALSE(TreeNode());
    const TreeNode again = node("a/a1/x.dm_84");
    EXPECT_TRUE(again);
    EXPECT_NE(again, before);
    // The six sample entries plus c.dm_84, which sorts after b.dm_84 and so takes the last
    // position.
    EXPECT_EQ(tree->Nodes().Count(), 7);
    EXPECT_EQ(tree->Nodes()(7).FullPath(), "c.dm_84");
}

TEST_F(TreeViewTest, PictureFollowsOpeningAndClosing)
{
    showSample();
    // The three keys show the starting state: a closed folder, a demo without a note and a demo
    // with one.
    EXPECT_EQ(iconKey(a), imageKey(1));
    EXPECT_EQ(iconKey(b), imageKey(4));
    EXPECT_EQ(iconKey(a2), imageKey(5));

    doubleClick(Qt::LeftButton, centerOf(a));
    EXPECT_TRUE(a.Expanded());
    EXPECT_EQ(iconKey(a), imageKey(2));
    // Opening a makes a1 visible but leaves it closed, so a1 keeps picture 1.
    EXPECT_EQ(iconKey(a1), imageKey(1));

    doubleClick(Qt::LeftButton, centerOf(a));
    EXPECT_FALSE(a.Expanded());
    EXPECT_EQ(iconKey(a), imageKey(1));

    // A folder without content does not open.
    doubleClick(Qt::LeftButton, centerOf(empty));
    EXPECT_EQ(iconKey(empty), imageKey(3));

    // In a style without pictures the model itself delivers none, so this can be checked without
    // painting.
    tree->setTreeStyle(tvwTreelinesText);
    EXPECT_TRUE(a.index().data(Qt::DecorationRole).value<QIcon>().isNull());
}

// One kind of press for the parameterized test: where it lands, with which button and modifiers,
// and the events it must cause.
struct MouseCase
{
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    bool onNode; // else in the indentation left of the node, where its line is drawn
    QStringList expected;
};

// Makes gtest name the case in a failure message instead of dumping the bytes of the struct.
void PrintTo(const MouseCase& c, std::ostream* out)
{
    *out << c.name;
}

class TreeViewMouseTest : public TreeViewTest, public ::testing::WithParamInterface<MouseCase>
{
};

TEST_F(TreeViewTest, NarrowingShowsTheDemosFoundWithTheirFoldersOpenAndKeepsTheNodes)
{
    showSample();
    // Selecting a2 gives the narrowing a current node to keep or lose. EnsureVisible opens a,
    // which is the open state expected back at the end.
    a2.setSelected(true);
    a2.EnsureVisible();
    // Walks the rows from top to bottom with indexBelow, which skips the content of closed
    // folders. The result thus reflects both the narrowing and which folders are open.
    const auto shown = [this] {
        QStringList rows;
        for (QModelIndex row = tree->model()->index(0, 0); row.isValid();
             row = tree->indexBelow(row))
            rows << tree->library().relativePath(tree->demoModel()->entryOf(row));
        return rows;
    };
    // One bit for every library entry, set for the demos found. With no nodes given, the array
    // still has the library's full size, which is not the same as an empty array.
    const auto demos = [this](std::initializer_list<TreeNode> found) {
        QBitArray bits(tree->library().size());
        for (const TreeNode& node : found)
            bits.setBit(node.entry());
        return bits;
    };
    // Here a1 is closed, so x is missing from the rows although it is in the tree.
    ASSERT_EQ(shown(), QStringList({"a", "a/a1", "a/a2.dm_84", "empty", "b.dm_84"}));

    // Folders are not marked in the bits: a and a1 show because they lead to x, and a1 is opened
    // for it. The folder without content disappears.
    tree->narrow(demos({x, a2}));
    EXPECT_EQ(shown(), QStringList({"a", "a/a1", "a/a1/x.dm_84", "a/a2.dm_84"}));
    EXPECT_TRUE(a2.Selected()) << "the current node stays while shown";
    // A node left out still names its entry, so it tests true, but it has no index in the model
    // until it is shown again.
    EXPECT_TRUE(b) << "narrowing is no rebuild";
    EXPECT_FALSE(b.index().isValid());

    // A sort keeps the narrowing; a node left out loses the selection.
    tree->demoModel()->sort(NameColumn, Qt::DescendingOrder);
    tree->narrow(demos({x}));
    EXPECT_EQ(shown(), QStringList({"a", "a/a1", "a/a1/x.dm_84"}));
    EXPECT_FALSE(tree->currentIndex().isValid());
    // No bit set means that nothing was found, so no row is left.
    tree->narrow(demos({}));
    EXPECT_TRUE(shown().isEmpty());

    // The whole tree again, its folders open as before the narrowing.
    tree->demoModel()->sort(-1);
    // An empty array ends the narrowing. The sort by column -1 before it brings back the scan
    // order that the expected rows have.
    tree->narrow({});
    EXPECT_FALSE(tree->isNarrowed());
    EXPECT_EQ(shown(), QStringList({"a", "a/a1", "a/a2.dm_84", "empty", "b.dm_84"}));
}

TEST_P(TreeViewMouseTest, PressGivesMouseDownThenNodeClickOnANode)
{
    showSample();
    // a1 lies inside the closed folder a; without this it would have no rectangle to aim at.
    a1.EnsureVisible();
    const QRect rect = tree->visualRect(a1.index());
    // Four pixels left of the node is still its row, but in the indentation, so that press must
    // neither click nor select the node.
    const QPoint pos =
        GetParam().onNode ? rect.center() : QPoint(rect.left() - 4, rect.center().y());

    QTest::mouseClick(tree->viewport(), GetParam().button, GetParam().modifiers, pos);

    EXPECT_EQ(events, GetParam().expected);
    EXPECT_EQ(a1.Selected(), GetParam().onNode);
    // The signal counts from the tree's own corner, not the viewport's, and 15 units to the pixel:
    // a press at (10, 20) on the tree is reported as (150, 300).
    const QPoint onTree = tree->viewport()->mapTo(tree, pos);
    EXPECT_EQ(lastPress, QPointF(onTree.x() * 15, onTree.y() * 15));
}

// Buttons are reported as 1, 2 and 4 for left, right and middle. The second number adds 1 for
// Shift and 2 for Ctrl, so both together give 3. The case names become parts of test names, so
// they must be plain letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Clicks, TreeViewMouseTest,
    ::testing::Values(
        MouseCase{"Left", Qt::LeftButton, {}, true, {"MouseDown 1 0", "NodeClick a1"}},
        MouseCase{"Right", Qt::RightButton, {}, true, {"MouseDown 2 0", "NodeClick a1"}},
        MouseCase{"Middle", Qt::MiddleButton, {}, true, {"MouseDown 4 0", "NodeClick a1"}},
        MouseCase{"ShiftCtrl",
                  Qt::LeftButton,
                  Qt::ShiftModifier | Qt::ControlModifier,
                  true,
                  {"MouseDown 1 3", "NodeClick a1"}},
        MouseCase{"OnTheLines", Qt::LeftButton, {}, false, {"MouseDown 1 0"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeViewTest, PressBelowTheNodesGivesMouseDownOnly)
{
    showSample();
    // Near the lower edge, beneath the last row; the assertion makes sure that no node reaches
    // down there.
    const QPoint below(20, tree->viewport()->height() - 5);
    ASSERT_FALSE(tree->indexAt(below).isValid());

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(events, QStringList({"MouseDown 1 0"}));

    // A double click there acts on no node either.
    events.clear();
    doubleClick(Qt::LeftButton, below);
    EXPECT_FALSE(events.contains("DblClick")) << events.join(", ").toStdString();
}

TEST_F(TreeViewTest, DoubleClickGivesItsPressesThenDblClick)
{
    showSample();
    doubleClick(Qt::LeftButton, centerOf(b));

    // The double click itself counts as a second press, so MouseDown and NodeClick come twice
    // before DblClick. The releases add nothing.
    EXPECT_EQ(events, QStringList({"MouseDown 1 0", "NodeClick b.dm_84", "MouseDown 1 0",
                                   "NodeClick b.dm_84", "DblClick"}));
    EXPECT_FALSE(tree->isEditingLabel()); // the user does not edit labels
}

TEST_F(TreeViewTest, TreeIsLaidOutLikeAClassicTree)
{
    showSample();
    // Opens a and a1, so that the lines to a's children are drawn and can be looked for in the
    // picture below.
    x.EnsureVisible();
    EXPECT_EQ(tree->Left(), float(tree->x() * 15));
    EXPECT_EQ(tree->Top(), float(tree->y() * 15));
    EXPECT_FALSE(tree->rootIsDecorated());
    EXPECT_GE(tree->indentation(), 16);
    EXPECT_LE(tree->indentation(), 22);
    // Widths are set in units of 15 to a pixel but read back in pixels: 600 / 15 = 40.
    tree->setIndentation(600);
    EXPECT_EQ(tree->indentation(), 40);
    tree->setIndentation(0);

    // A dotted line runs down from the middle of a's picture and across to a1 and to a2,
    // its last child, where it ends.
    const QImage shot = tree->viewport()->grab().toImage();
    // Qt's item views keep this margin before a picture. Adding 8, half the width of a 16 pixel
    // icon, leads to the column where the line should run.
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int lineX = tree->visualRect(a.index()).left() + margin + 8;
    // Two pixels above the lower edge there is no node, so this pixel has the plain background
    // colour.
    const QColor background = shot.pixelColor(lineX, shot.height() - 2);
    // Looks at a square of 2 by 2 pixels, so a line is found whichever of its pixels carry the
    // dots.
    const auto dotNear = [&](int x, int y) { // dots sit on every second pixel of a line
        for (const QPoint p :
             {QPoint(x, y), QPoint(x + 1, y), QPoint(x, y + 1), QPoint(x + 1, y + 1)}) {
            if (shot.pixelColor(p) != background)
                return true;
        }
        return false;
    };
    // In order: the line above a1's middle, the branch to a1, the branch to a2, and nothing
    // beneath a2's middle, because the line ends at the last child.
    EXPECT_TRUE(dotNear(lineX - 1, centerOf(a1).y() - 6));
    EXPECT_TRUE(dotNear(lineX + 4, centerOf(a1).y()));
    EXPECT_TRUE(dotNear(lineX + 4, centerOf(a2).y()));
    EXPECT_FALSE(dotNear(lineX - 1, centerOf(a2).y() + 3));
}

TEST_F(TreeViewTest, EnsureVisibleOpensTheAncestorsAndScrollsToTheNode)
{
    // A leading 0 sorts these folders before a, and a hundred rows are more than the window can
    // show. That pushes the sample out of view, which the assertion below confirms.
    for (int i = 0; i < 100; ++i) // folders listed before the sample's
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QString("demos/0top%1").arg(i))));
    showSample();
    ASSERT_FALSE(tree->viewport()->rect().intersects(tree->visualRect(a.index())));

    x.EnsureVisible();

    EXPECT_TRUE(a.Expanded());
    EXPECT_TRUE(a1.Expanded());
    // Opening by code changes the picture just as a double click does.
    EXPECT_EQ(iconKey(a1), imageKey(2));
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualRect(x.index())));
}

TEST_F(TreeViewTest, SelectedMakesTheNodeSelectedAndCurrent)
{
    showSample();
    a2.setSelected(true);
    EXPECT_TRUE(a2.Selected());
    EXPECT_EQ(tree->currentIndex(), a2.index());
    EXPECT_EQ(tree->selectedNode(), a2);
    // Selecting b takes the selection from a2, since one node at a time is selected. Deselecting b
    // then leaves none.
    b.setSelected(true);
    EXPECT_FALSE(a2.Selected());
    b.setSelected(false);
    EXPECT_FALSE(tree->selectedNode());
    EXPECT_TRUE(events.isEmpty()); // code moving the selection is no keyboard move
}

TEST_F(TreeViewTest, KeyboardMovesTheSelectionAndReportsIt)
{
    showSample();
    a.setSelected(true);
    tree->SetFocus();

    QTest::keyClick(tree, Qt::Key_Down); // a is closed: to the folder beside it
    QTest::keyClick(tree, Qt::Key_End);
    QTest::keyClick(tree, Qt::Key_Home);
    QTest::keyClick(tree, Qt::Key_Up); // already at the top: nothing moves
    // A letter jumps to the next node whose text begins with it, here from a to b.dm_84.
    QTest::keyClick(tree, Qt::Key_B);

    // KeyDown comes before the move it causes, and Up at the top gives KeyDown alone. The codes
    // are the Windows virtual-key codes: 40 Down, 35 End, 36 Home, 38 Up and 66 for B.
    EXPECT_EQ(events, QStringList({"KeyDown 40 0", "Moved empty", "KeyDown 35 0", "Moved b.dm_84",
                                   "KeyDown 36 0", "Moved a", "KeyDown 38 0", "KeyDown 66 0",
                                   "Moved b.dm_84"}));
    EXPECT_TRUE(b.Selected());
}

TEST_F(TreeViewTest, KeysComeWithTheirCodesAndShiftState)
{
    showSample();
    tree->SetFocus();
    // The shift state adds 1 for Shift, 2 for Ctrl and 4 for Alt, so Ctrl with Alt gives 6. The 7
    // of the number pad has a code of its own, 103 instead of 55.
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* expected;
    } cases[] = {
        {Qt::Key_F2, Qt::NoModifier, "KeyDown 113 0"},
        {Qt::Key_Delete, Qt::NoModifier, "KeyDown 46 0"},
        {Qt::Key_F5, Qt::ShiftModifier, "KeyDown 116 1"},
        {Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier, "KeyDown 90 6"},
        {Qt::Key_7, Qt::NoModifier, "KeyDown 55 0"},
        {Qt::Key_7, Qt::KeypadModifier, "KeyDown 103 0"},
        {Qt::Key_Return, Qt::NoModifier, "KeyDown 13 0"},
    };
    for (const auto& c : cases) {
        events.clear();
        QTest::keyClick(tree, c.key, c.modifiers);
        // Pressing a modifier is reported as a key of its own first, so the last event is the one
        // to compare. If nothing arrived, value() gives an empty text and the comparison fails
        // without a crash.
        EXPECT_EQ(events.value(events.size() - 1), c.expected); // after the modifier keys
    }
    EXPECT_FALSE(tree->isEditingLabel()); // F2 alone edits nothing
}

// The ways a user can end a label edit; the switch in the test below turns them into input.
enum class EditEnd
{
    Enter,
    FocusLeaves,
    ClickOnAnotherNode,
    Escape
};

// `expected` holds the events from the end of the edit on, and `text` is what the node must show
// afterwards.
struct LabelEditCase
{
    const char* name;
    EditEnd end;
    bool cancel;
    QStringList expected;
    QString text;
};

void PrintTo(const LabelEditCase& c, std::ostream* out)
{
    *out << c.name;
}

class TreeViewLabelEditTest : public TreeViewTest,
                              public ::testing::WithParamInterface<LabelEditCase>
{
};

TEST_P(TreeViewLabelEditTest, EditEndsWithOneAfterLabelEditUnlessEscaped)
{
    showSample();
    b.setSelected(true);
    cancelEdits = GetParam().cancel;
    // F2 arrives as code 113. The edit starts from inside the key signal, as a program using the
    // tree would do it.
    QObject::connect(tree, &TreeView::KeyDown, [this](int code, int) {
        if (code == 113)
            tree->StartLabelEdit();
    });

    tree->SetFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    // Without the focus in the editor, moving it away would not end the edit, so the test waits
    // for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
    // The extension stays unselected, so typing replaces "b" alone and the label becomes
    // "renamed.dm_84".
    EXPECT_EQ(editor->selectedText(), "b");
    EXPECT_EQ(events, QStringList({"KeyDown 113 0"}));
    events.clear();
    QTest::keyClicks(editor, "renamed");

    switch (GetParam().end) {
    case EditEnd::Enter:
        QTest::keyClick(editor, Qt::Key_Return);
        break;
    case EditEnd::FocusLeaves:
        other->setFocus();
        break;
    case EditEnd::ClickOnAnotherNode:
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, centerOf(a));
        break;
    case EditEnd::Escape:
        QTest::keyClick(editor, Qt::Key_Escape);
        break;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->isEditingLabel(); }));
    // A second AfterLabelEdit for the same edit would show up here and break the comparison below.
    QCoreApplication::processEvents(); // anything still queued by the editor

    EXPECT_EQ(events, GetParam().expected); // keys typed into the editor are no keys of the tree
    EXPECT_EQ(b.Text(), GetParam().text);
    EXPECT_EQ(a.Text(), "a");
    // The node must not stay editable once the edit is over, or the view could start one by
    // itself.
    EXPECT_FALSE(b.index().flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(tree->labelEditNode());
}

// Enter and EnterCancelled report the same event; the answer in `cancel` decides whether the new
// text stays. Escape reports nothing and keeps the old text.
INSTANTIATE_TEST_SUITE_P(
    Ends, TreeViewLabelEditTest,
    ::testing::Values(
        LabelEditCase{"Enter",
                      EditEnd::Enter,
                      false,
                      {"AfterLabelEdit renamed.dm_84 of b.dm_84"},
                      "renamed.dm_84"},
        LabelEditCase{"EnterCancelled",
                      EditEnd::Enter,
                      true,
                      {"AfterLabelEdit renamed.dm_84 of b.dm_84"},
                      "b.dm_84"},
        LabelEditCase{"FocusLeaves",
                      EditEnd::FocusLeaves,
                      false,
                      {"AfterLabelEdit renamed.dm_84 of b.dm_84"},
                      "renamed.dm_84"},
        // The click takes the focus from the editor, which ends the edit before the press
        // arrives; the edit is reported for the node edited, not the one clicked.
        LabelEditCase{"ClickOnAnotherNode",
                      EditEnd::ClickOnAnotherNode,
                      false,
                      {"AfterLabelEdit renamed.dm_84 of b.dm_84", "MouseDown 1 0", "NodeClick a"},
                      "renamed.dm_84"},
        LabelEditCase{"Escape", EditEnd::Escape, false, {}, "b.dm_84"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeViewTest, LabelEditSelectsTheNameWithoutItsExtension)
{
    // With two dots in the name, the selection has to stop at the last one, not the first.
    createFile("demos/match.final.dm_84");
    showDemos();
    const TreeNode demo = node("match.final.dm_84");
    demo.setSelected(true);
    QString handedOver;
    QObject::connect(tree, &TreeView::AfterLabelEdit,
                     [&](bool&, const QString& text) { handedOver = text; });

    tree->StartLabelEdit();
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->selectedText(), "match.final");
    QTest::keyClicks(editor, "cup");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handedOver.isEmpty(); }));
    // Typing "cup" replaces "match.final", and the extension that was not selected is handed over
    // with it.
    EXPECT_EQ(handedOver, "cup.dm_84");
}

TEST_F(TreeViewTest, LabelEditNeedsASelectedNode)
{
    showSample();
    // With no node selected the call does nothing: no edit begins and no editor is created.
    tree->StartLabelEdit();
    EXPECT_FALSE(tree->isEditingLabel());
    EXPECT_FALSE(tree->viewport()->findChild<QLineEdit*>());
}

} // namespace
} // namespace krellix
