/*
 * Checks that the current item survives a list refresh, is found by path and follows the arrow
 * keys. The fixture creates demos with similar names and starts the window, so a test begins with
 * a filled tree. Current and selected item are compared separately, because a tree can hold the
 * two apart.
 */
#include "tests/windowfixture.h"

#include <QAction>
#include <QPushButton>

namespace krellix::test {
namespace {

class Selection : public WindowWorld
{
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        // The shared stems are deliberate: "m" is both a folder and the start of m.dm_84, and
        // "clan/m" fits two demos.
        for (const char* path : {"clan/week1/match1.dm_84", "clan/m.dm_83", "clan/m.dm_84",
                                 "m/inner.dm_84", "m.dm_84"})
            createFile(QStringLiteral("game/etpro/demos/") + path);
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    }
};

TEST_F(Selection, ReloadSelectsTheSameItemTwoFoldersDeep)
{
    clickNode("clan/week1/match1.dm_84");
    ASSERT_EQ(current(), "clan/week1/match1.dm_84");
    // Closing the folders and moving the focus away means the reload has to restore both by
    // itself.
    tree()->collapseAll();
    control<QPushButton>("cmdStartDemo")->setFocus();

    control<QAction>("mnuReload")->trigger();
    EXPECT_EQ(current(), "clan/week1/match1.dm_84");
    EXPECT_EQ(selected(), "clan/week1/match1.dm_84");
    EXPECT_TRUE(node("clan").Expanded());
    EXPECT_TRUE(node("clan/week1").Expanded());
    EXPECT_TRUE(tree()->hasFocus());

    // The caller's item is overwritten by the current item's path.
    bool keepSelection = true;
    QString itemToSelect = "m.dm_84";
    window().DemoListRefresh(keepSelection, itemToSelect);
    EXPECT_EQ(itemToSelect, "clan/week1/match1.dm_84");
    EXPECT_EQ(current(), "clan/week1/match1.dm_84");
}

TEST_F(Selection, ItemIsFoundByPathInAnyCaseOrWithoutTheTwoLastCharacters)
{
    // A target may lack the whole ".dm_84" ending, but "clan/m.dm_8", only one character short,
    // finds nothing.
    const struct
    {
        const char* target;
        const char* found; // empty: nothing found, the current item stays
    } cases[] = {
        {"CLAN/Week1/MATCH1.DM_84", "clan/week1/match1.dm_84"},
        {"clan/m", "clan/m.dm_83"}, // the first of the two in listing order
        {"gone.dm_84", ""},
        {"m", "m"}, // the folder was added before the demo
        {"clan/week1/Match1", "clan/week1/match1.dm_84"},
        {"clan/m.dm_8", ""},
    };
    // Holds the item expected after a miss; the first case finds one, so a miss always has an item
    // to keep.
    QString before;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const bool found = window().DLSelectItem(c.target);
        EXPECT_EQ(found, *c.found != 0);
        const QString expected = found ? QString(c.found) : before;
        EXPECT_EQ(current(), expected);
        EXPECT_EQ(selected(), expected);
        before = expected;
    }
}

TEST_F(Selection, RefreshSelectsOnlyWhenAnItemWasCurrent)
{
    const struct
    {
        const char* name;
        const char* clicked; // empty: no current item
        bool keepSelection;
        const char* itemToSelect;
        const char* selectedAfter;
    } cases[] = {
        {"reload without current item", "", true, "", ""},
        {"new path without current item", "", false, "m.dm_84", ""},
        {"delete", "m.dm_84", false, "", ""},
        {"rename", "m.dm_84", false, "clan/m.dm_84", "clan/m.dm_84"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString noItem;
        bool keep = false;
        window().DemoListRefresh(keep, noItem); // starts with no current item
        if (*c.clicked)
            clickNode(c.clicked);

        bool keepSelection = c.keepSelection;
        QString itemToSelect = c.itemToSelect;
        window().DemoListRefresh(keepSelection, itemToSelect);
        // In the second case a path is passed and still nothing gets selected, because no item was
        // current before the refresh.
        EXPECT_EQ(current(), c.selectedAfter);
        EXPECT_EQ(selected(), c.selectedAfter);
        EXPECT_EQ(itemToSelect, c.itemToSelect);
    }
}

TEST_F(Selection, ArrowKeyMovesTheCurrentItemWithTheSelection)
{
    clickNode("m");
    // The folder is closed, so the next visible row is m.dm_84 and not the demo inside it.
    pressKeyOnTree(Qt::Key_Down);
    EXPECT_EQ(selected(), "m.dm_84");
    EXPECT_EQ(current(), "m.dm_84");
    pressKeyOnTree(Qt::Key_Up);
    EXPECT_EQ(current(), "m");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

} // namespace
} // namespace krellix::test
