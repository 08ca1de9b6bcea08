#include "toolkit/treeview.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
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
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(tree);
        layout->addWidget(other);
        window.resize(400, 300);
        tree->setTreeStyle(tvwTreelinesPictureText);
        tree->setImageList(&images);
        tree->setSorted(false);
        tree->setIndentation(0);

        QObject::connect(tree, &TreeView::MouseDown,
                         [this](int button, int shift, float x, float y) {
                             events << QString("MouseDown %1 %2").arg(button).arg(shift);
                             lastPress = QPointF(x, y);
                         });
        QObject::connect(tree, &TreeView::NodeClick,
                         [this](TreeNode* node) { events << "NodeClick " + node->Text(); });
        QObject::connect(tree, &TreeView::DblClick, [this] { events << "DblClick"; });
        QObject::connect(tree, &TreeView::KeyDown, [this](int code, int shift) {
            events << QString("KeyDown %1 %2").arg(code).arg(shift);
        });
        QObject::connect(tree, &TreeView::SelectionMovedByKeyboard,
                         [this](TreeNode* node) { events << "Moved " + node->Text(); });
        QObject::connect(tree, &TreeView::AfterLabelEdit,
                         [this](bool& cancel, const QString& text) {
                             events << "AfterLabelEdit " + text;
                             cancel = cancelEdits;
                         });

        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Folders a (key k1) holding a1 (k2, holding x) and a2, then the demo b at the top level.
    void addSample()
    {
        TreeNodes& nodes = tree->Nodes();
        a = nodes.Add("", tvwNext, "k1", "a");
        a1 = nodes.Add("k1", tvwChild, "k2", "a1");
        x = nodes.Add("k2", tvwChild, "", "x");
        a2 = nodes.Add("k1", tvwChild, "", "a2");
        b = nodes.Add("", tvwNext, "", "b");
        for (TreeNode* folder : {a, a1}) {
            folder->setImage(1);
            folder->setExpandedImage(2);
        }
        for (TreeNode* demo : {x, a2, b})
            demo->setImage(4);
    }

    QPoint centerOf(const TreeNode* node) const
    {
        return tree->visualItemRect(node->item()).center();
    }

    // What a user's double click delivers: press, release, double click, release.
    void doubleClick(Qt::MouseButton button, QPoint pos)
    {
        QTest::mouseClick(tree->viewport(), button, Qt::NoModifier, pos);
        QTest::mouseDClick(tree->viewport(), button, Qt::NoModifier, pos);
        QTest::mouseRelease(tree->viewport(), button, Qt::NoModifier, pos);
    }

    static qint64 iconKey(const TreeNode* node) { return node->item()->icon(0).cacheKey(); }
    qint64 imageKey(int index) const { return images.at(index - 1).cacheKey(); }

    QList<QIcon> images{filledIcon(Qt::red), filledIcon(Qt::green), filledIcon(Qt::blue),
                        filledIcon(Qt::yellow), filledIcon(Qt::cyan)};
    QWidget window;
    TreeView* tree = new TreeView;
    QLineEdit* other = new QLineEdit;
    // Checks every change of the tree's model for consistency; a fault aborts the test.
    QAbstractItemModelTester modelTester{tree->model(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal};
    QStringList events;
    QPointF lastPress;
    bool cancelEdits = false;
    TreeNode *a = nullptr, *a1 = nullptr, *x = nullptr, *a2 = nullptr, *b = nullptr;
};

QStringList childTexts(const QTreeWidgetItem* parent)
{
    QStringList texts;
    for (int i = 0; i < parent->childCount(); ++i)
        texts << parent->child(i)->text(0);
    return texts;
}

TEST_F(TreeViewTest, AddPlacesNodesAndKeepsTheOrderOfAdding)
{
    addSample();
    TreeNodes& nodes = tree->Nodes();
    TreeNode* a1b = nodes.Add("k2", tvwNext, "k3", "a1b"); // right after a1, beside it
    TreeNode* c = nodes.Add("k1", tvwNext, "", "c");       // right after a, at the top level

    EXPECT_EQ(childTexts(tree->invisibleRootItem()), QStringList({"a", "c", "b"}));
    EXPECT_EQ(childTexts(a->item()), QStringList({"a1", "a1b", "a2"}));
    EXPECT_EQ(childTexts(a1->item()), QStringList({"x"}));
    EXPECT_EQ(a1b->parent(), a);
    EXPECT_EQ(c->parent(), nullptr);

    ASSERT_EQ(nodes.Count(), 7);
    QStringList byPosition;
    for (int position = 1; position <= nodes.Count(); ++position)
        byPosition << nodes(position)->Text();
    EXPECT_EQ(byPosition, QStringList({"a", "a1", "x", "a2", "b", "a1b", "c"}));
    EXPECT_EQ(nodes(0), nullptr);
    EXPECT_EQ(nodes(8), nullptr);
    EXPECT_EQ(a1->Key(), "k2");
    EXPECT_EQ(x->Key(), "");

    EXPECT_EQ(x->FullPath(), "a/a1/x");
    EXPECT_EQ(b->FullPath(), "b");

    // A taken key, an unknown relative node or relationship add nothing.
    EXPECT_EQ(nodes.Add("", tvwNext, "k1", "again"), nullptr);
    EXPECT_EQ(nodes.Add("nope", tvwChild, "", "orphan"), nullptr);
    EXPECT_EQ(nodes.Add("k1", 3, "", "odd"), nullptr);
    EXPECT_EQ(nodes.Count(), 7);
}

TEST_F(TreeViewTest, ClearRemovesEveryNodeAndFreesTheKeys)
{
    addSample();
    a->EnsureVisible();
    b->setSelected(true);
    tree->Nodes().Clear();

    EXPECT_EQ(tree->Nodes().Count(), 0);
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(tree->selectedNode(), nullptr);
    addSample();
    EXPECT_EQ(tree->Nodes().Count(), 5);
    EXPECT_EQ(a1->FullPath(), "a/a1");
}

TEST_F(TreeViewTest, SortedOrdersTheShownNodesButNotThePositions)
{
    tree->setSorted(true);
    tree->Nodes().Add("", tvwNext, "", "b");
    tree->Nodes().Add("", tvwNext, "", "a");

    EXPECT_EQ(childTexts(tree->invisibleRootItem()), QStringList({"a", "b"}));
    EXPECT_EQ(tree->Nodes()(1)->Text(), "b");
}

TEST_F(TreeViewTest, PictureFollowsOpeningAndClosing)
{
    addSample();
    TreeNode* empty = tree->Nodes().Add("", tvwNext, "", "empty");
    empty->setImage(3);
    empty->setExpandedImage(2);
    EXPECT_EQ(iconKey(a), imageKey(1));
    EXPECT_EQ(iconKey(b), imageKey(4));

    doubleClick(Qt::LeftButton, centerOf(a));
    EXPECT_TRUE(a->item()->isExpanded());
    EXPECT_EQ(iconKey(a), imageKey(2));
    EXPECT_EQ(iconKey(a1), imageKey(1));

    doubleClick(Qt::LeftButton, centerOf(a));
    EXPECT_FALSE(a->item()->isExpanded());
    EXPECT_EQ(iconKey(a), imageKey(1));

    // A folder without content does not open.
    doubleClick(Qt::LeftButton, centerOf(empty));
    EXPECT_EQ(iconKey(empty), imageKey(3));

    tree->setTreeStyle(tvwTreelinesText);
    EXPECT_TRUE(a->item()->icon(0).isNull());
}

struct MouseCase
{
    const char* name;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    bool onNode; // else in the indentation left of the node, where its line is drawn
    QStringList expected;
};

void PrintTo(const MouseCase& c, std::ostream* out)
{
    *out << c.name;
}

class TreeViewMouseTest : public TreeViewTest, public ::testing::WithParamInterface<MouseCase>
{
};

TEST_P(TreeViewMouseTest, PressGivesMouseDownThenNodeClickOnANode)
{
    addSample();
    a1->EnsureVisible();
    const QRect rect = tree->visualItemRect(a1->item());
    const QPoint pos =
        GetParam().onNode ? rect.center() : QPoint(rect.left() - 4, rect.center().y());

    QTest::mouseClick(tree->viewport(), GetParam().button, GetParam().modifiers, pos);

    EXPECT_EQ(events, GetParam().expected);
    EXPECT_EQ(a1->Selected(), GetParam().onNode);
    const QPoint onTree = tree->viewport()->mapTo(tree, pos);
    EXPECT_EQ(lastPress, QPointF(onTree.x() * 15, onTree.y() * 15));
}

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
    addSample();
    const QPoint below(20, tree->viewport()->height() - 5);
    ASSERT_FALSE(tree->itemAt(below));

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(events, QStringList({"MouseDown 1 0"}));

    // A double click there acts on no node either.
    events.clear();
    doubleClick(Qt::LeftButton, below);
    EXPECT_FALSE(events.contains("DblClick")) << events.join(", ").toStdString();
}

TEST_F(TreeViewTest, DoubleClickGivesItsPressesThenDblClick)
{
    addSample();
    doubleClick(Qt::LeftButton, centerOf(b));

    EXPECT_EQ(events, QStringList({"MouseDown 1 0", "NodeClick b", "MouseDown 1 0", "NodeClick b",
                                   "DblClick"}));
    EXPECT_FALSE(tree->isEditingLabel()); // the user does not edit labels
}

TEST_F(TreeViewTest, TreeIsLaidOutLikeAClassicTree)
{
    addSample();
    x->EnsureVisible();
    EXPECT_EQ(tree->Left(), float(tree->x() * 15));
    EXPECT_EQ(tree->Top(), float(tree->y() * 15));
    EXPECT_FALSE(tree->rootIsDecorated());
    EXPECT_GE(tree->indentation(), 16);
    EXPECT_LE(tree->indentation(), 22);
    tree->setIndentation(600);
    EXPECT_EQ(tree->indentation(), 40);
    tree->setIndentation(0);

    // A dotted line runs down from the middle of a's picture and across to a1 and to a2,
    // its last child, where it ends.
    const QImage shot = tree->viewport()->grab().toImage();
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int lineX = tree->visualItemRect(a->item()).left() + margin + 8;
    const QColor background = shot.pixelColor(lineX, shot.height() - 2);
    const auto dotNear = [&](int x, int y) { // dots sit on every second pixel of a line
        for (const QPoint p :
             {QPoint(x, y), QPoint(x + 1, y), QPoint(x, y + 1), QPoint(x + 1, y + 1)}) {
            if (shot.pixelColor(p) != background)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(dotNear(lineX - 1, centerOf(a1).y() - 6));
    EXPECT_TRUE(dotNear(lineX + 4, centerOf(a1).y()));
    EXPECT_TRUE(dotNear(lineX + 4, centerOf(a2).y()));
    EXPECT_FALSE(dotNear(lineX - 1, centerOf(a2).y() + 3));
}

TEST_F(TreeViewTest, NodesAddedWhileHiddenAreShownInTheirPlacesWhenShownAgain)
{
    addSample();
    tree->setVisible(false);
    EXPECT_FALSE(tree->Visible());
    tree->Nodes().Clear();
    addSample();
    tree->Nodes().Clear(); // also frees nodes that never reached the tree
    addSample();
    tree->Nodes().Add("k1", tvwNext, "", "c"); // right after a
    a2->setSelected(true);                     // selecting while hidden
    tree->Nodes().Add("", tvwNext, "", "d");
    tree->setVisible(true);

    EXPECT_TRUE(tree->Visible());
    EXPECT_EQ(childTexts(tree->invisibleRootItem()), QStringList({"a", "c", "b", "d"}));
    EXPECT_EQ(childTexts(a->item()), QStringList({"a1", "a2"}));
    EXPECT_TRUE(a2->Selected());
    EXPECT_TRUE(tree->viewport()->rect().contains(centerOf(b)));
    EXPECT_EQ(tree->itemAt(centerOf(b)), b->item());
}

TEST(TreeViewVisible, TreeInAWindowNotShownYetIsVisible)
{
    QWidget window;
    auto* tree = new TreeView(&window);
    EXPECT_TRUE(tree->Visible());
    tree->Nodes().Add("", tvwNext, "", "a");
    EXPECT_EQ(tree->topLevelItemCount(), 1);
}

TEST_F(TreeViewTest, EnsureVisibleOpensTheAncestorsAndScrollsToTheNode)
{
    for (int i = 0; i < 100; ++i)
        tree->Nodes().Add("", tvwNext, "", QString("top%1").arg(i));
    addSample();
    ASSERT_FALSE(tree->viewport()->rect().intersects(tree->visualItemRect(a->item())));

    x->EnsureVisible();

    EXPECT_TRUE(a->item()->isExpanded());
    EXPECT_TRUE(a1->item()->isExpanded());
    EXPECT_EQ(iconKey(a1), imageKey(2));
    EXPECT_TRUE(tree->viewport()->rect().contains(tree->visualItemRect(x->item())));
}

TEST_F(TreeViewTest, SelectedMakesTheNodeSelectedAndCurrent)
{
    addSample();
    a2->setSelected(true);
    EXPECT_TRUE(a2->Selected());
    EXPECT_EQ(tree->currentItem(), a2->item());
    EXPECT_EQ(tree->selectedNode(), a2);
    b->setSelected(true);
    EXPECT_FALSE(a2->Selected());
    b->setSelected(false);
    EXPECT_EQ(tree->selectedNode(), nullptr);
    EXPECT_TRUE(events.isEmpty()); // code moving the selection is no keyboard move
}

TEST_F(TreeViewTest, KeyboardMovesTheSelectionAndReportsIt)
{
    addSample();
    tree->Nodes().Add("", tvwNext, "", "cup");
    a->setSelected(true);
    tree->SetFocus();

    QTest::keyClick(tree, Qt::Key_Down); // a is closed: to b
    QTest::keyClick(tree, Qt::Key_End);
    QTest::keyClick(tree, Qt::Key_Home);
    QTest::keyClick(tree, Qt::Key_Up); // already at the top: nothing moves
    QTest::keyClick(tree, Qt::Key_B);

    EXPECT_EQ(events,
              QStringList({"KeyDown 40 0", "Moved b", "KeyDown 35 0", "Moved cup", "KeyDown 36 0",
                           "Moved a", "KeyDown 38 0", "KeyDown 66 0", "Moved b"}));
    EXPECT_TRUE(b->Selected());
}

TEST_F(TreeViewTest, KeysComeWithTheirCodesAndShiftState)
{
    addSample();
    tree->SetFocus();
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
        EXPECT_EQ(events.value(events.size() - 1), c.expected); // after the modifier keys
    }
    EXPECT_FALSE(tree->isEditingLabel()); // F2 alone edits nothing
}

enum class EditEnd
{
    Enter,
    FocusLeaves,
    Escape
};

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
    addSample();
    b->setSelected(true);
    cancelEdits = GetParam().cancel;
    QObject::connect(tree, &TreeView::KeyDown, [this](int code, int) {
        if (code == 113)
            tree->StartLabelEdit();
    });

    tree->SetFocus();
    QTest::keyClick(tree, Qt::Key_F2);
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }));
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
    case EditEnd::Escape:
        QTest::keyClick(editor, Qt::Key_Escape);
        break;
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tree->isEditingLabel(); }));
    QCoreApplication::processEvents(); // anything still queued by the editor

    EXPECT_EQ(events, GetParam().expected); // keys typed into the editor are no keys of the tree
    EXPECT_EQ(b->Text(), GetParam().text);
    EXPECT_FALSE(b->item()->flags() & Qt::ItemIsEditable);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TreeViewLabelEditTest,
    ::testing::Values(
        LabelEditCase{"Enter", EditEnd::Enter, false, {"AfterLabelEdit renamed"}, "renamed"},
        LabelEditCase{"EnterCancelled", EditEnd::Enter, true, {"AfterLabelEdit renamed"}, "b"},
        LabelEditCase{
            "FocusLeaves", EditEnd::FocusLeaves, false, {"AfterLabelEdit renamed"}, "renamed"},
        LabelEditCase{"Escape", EditEnd::Escape, false, {}, "b"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TreeViewTest, LabelEditSelectsTheNameWithoutItsExtension)
{
    TreeNode* demo = tree->Nodes().Add("", tvwNext, "", "match.final.dm_84");
    demo->setSelected(true);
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
    EXPECT_EQ(handedOver, "cup.dm_84");
}

TEST_F(TreeViewTest, LabelEditNeedsASelectedNode)
{
    addSample();
    tree->StartLabelEdit();
    EXPECT_FALSE(tree->isEditingLabel());
    EXPECT_FALSE(tree->viewport()->findChild<QLineEdit*>());
}

} // namespace
} // namespace krellix
