#include "tests/eventspanelfixture.h"
#include "toolkit/demotreemodel.h"

#include <QPushButton>
#include <QScrollBar>

#include <functional>

namespace krellix::test {
namespace {

// A library taller than the tree: sixty folders of one demo each, then the match in "b", the
// fixture's "cup" and a demo of the demo folder's own. The tree shows its end, "a03" and "b"
// open.
class OwnChanges : public DemoEventsPanel
{
protected:
    void SetUp() override
    {
        DemoEventsPanel::SetUp();
        for (int i = 0; i < 60; ++i)
            createFile(demoDir() + QStringLiteral("/a%1/d.dm_84").arg(i, 2, 10, QChar('0')));
        createFile(demoDir() + "/b/final.dm_84", matchRecording());
        createFile(demoDir() + "/zz.dm_84");
    }

    void showTheEnd()
    {
        startEnlarged();
        doubleClickNode("a03");
        doubleClickNode("b");
        tree()->scrollToBottom();
        ASSERT_TRUE(selectAndWait("b/final.dm_84", 6));
    }
    QStringList openFolders()
    {
        QStringList open;
        for (int i = 1; i <= tree()->Nodes().Count(); ++i)
            if (const TreeNode node = tree()->Nodes()(i); node.Expanded())
                open << node.FullPath();
        return open;
    }
    QString topRow()
    {
        const QModelIndex top = tree()->indexAt(QPoint(0, 0));
        return top.isValid() ? tree()->library().relativePath(tree()->demoModel()->entryOf(top))
                             : QString();
    }
};

// The view a user left stays whoever adds the demo: Krellix's cut or demo taken in (then
// selected) as another program's file (the demo chosen stays so).
TEST_F(OwnChanges, ADemoAddedLeavesTheFoldersOpenAndTheTopRowWhereTheyWere)
{
    const struct
    {
        const char* what;
        std::function<void()> add;
        QString added;
        QString selected;
    } cases[] = {
        {"a cut",
         [this] {
             clickRow(highlights(), 0);
             dialogs.acceptTimeRange();
             QTest::mouseClick(control<QPushButton>("cmdCutDemo"), Qt::LeftButton);
         },
         "b/final_0-05-0-14.dm_84", "b/final_0-05-0-14.dm_84"},
        {"a demo taken in",
         [this] {
             // A match of its own: one the library holds already is not taken in again.
             dialogs.answerChoice(0); // copy
             window().openDemoFile(
                 createFile("downloads/new.dm_84", matchRecording(40, true, true)));
         },
         "new.dm_84", "new.dm_84"},
        {"another program's file", [this] { otherProgram("cp b/final.dm_84 b/final-copy.dm_84"); },
         "b/final-copy.dm_84", "b/final.dm_84"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showTheEnd();
        const QStringList open = openFolders();
        ASSERT_EQ(open, QStringList({"a03", "b"}));
        const QString top = topRow();
        ASSERT_GT(tree()->verticalScrollBar()->value(), 0) << "the tree is not scrolled";

        c.add();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return node(c.added) && selected() == c.selected; }, 10000))
            << selected().toStdString();
        EXPECT_EQ(openFolders(), open) << openFolders().join(u' ').toStdString();
        EXPECT_EQ(topRow(), top) << topRow().toStdString();
        EXPECT_TRUE(dialogs.allAnswered());
        closeWindow();
    }
}

} // namespace
} // namespace krellix::test
