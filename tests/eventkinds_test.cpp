/*
 * Tests the choice of event kinds twice: on the models alone, then through the window as a user
 * clicks it. In the first test the source model narrows by player and the proxy above it by kind,
 * so a row is shown only when both let it through. The second test writes a recording, switches
 * kinds off and on, and after each step compares list, selection, timeline marks and buttons. Its
 * steps build on one another, because each click toggles the state the last one left, and a
 * restart in the middle checks what was saved.
 */
#include "app/events/demoeventsmodel.h"
#include "app/events/eventkindproxy.h"
#include "app/events/timelinelegend.h"
#include "tests/eventspanelfixture.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QPushButton>

namespace krellix::test {
namespace {

using Kind = demo::DemoEventKind;

// One event of each kind, a second apart, by player 0 or of player 1.
std::shared_ptr<demo::DemoEvents> oneOfEachKind()
{
    auto events = std::make_shared<demo::DemoEvents>();
    events->error = demo::DemoEventsError::None;
    // The place of a kind here is the position the cases below name: 0 kill, 1 chat, 2
    // announcement, 3 team kill, 4 suicide, 5 team chat. The two sorts of chat stand apart, so a
    // filter for chat has to skip rows in between.
    const Kind kinds[] = {Kind::Kill,     Kind::Chat,    Kind::Announcement,
                          Kind::TeamKill, Kind::Suicide, Kind::TeamChat};
    for (int i = 0; i < int(std::size(kinds)); ++i) {
        demo::DemoEvent event;
        event.serverTime = 1000 * (i + 1);
        event.kind = kinds[i];
        // Player 1 does nothing but the suicide and is the victim of the kill, the team kill and
        // that suicide. Positions 0, 3 and 4 are therefore theirs, while both chat lines belong to
        // player 0. A victim of -1 stands for none.
        event.killer = i == 4 ? 1 : 0;
        event.victim = i == 0 || i == 3 || i == 4 ? 1 : -1;
        events->events.append(event);
    }
    return events;
}

TEST(EventKindProxy, ShowsTheKindsChosenAndFindsEachEventsRow)
{
    DemoEventsModel model;
    EventKindProxy proxy(model);
    QAbstractItemModelTester tester(&proxy);
    const std::shared_ptr<demo::DemoEvents> events = oneOfEachKind();
    model.setEvents(events);
    const struct
    {
        const char* name;
        // In the order kills, team kills, chat, announcements; left empty it shows every kind.
        EventKinds kinds;
        int player;
        QList<int> positions; // of the events shown
    } cases[] = {
        {"every kind", {}, -1, {0, 1, 2, 3, 4, 5}},
        {"kills, deaths of one's own hand among them", {true, false, false, false}, -1, {0, 4}},
        {"team kills", {false, true, false, false}, -1, {3}},
        {"chat of both kinds", {false, false, true, false}, -1, {1, 5}},
        {"announcements", {false, false, false, true}, -1, {2}},
        {"none", {false, false, false, false}, -1, {}},
        {"kills and chat", {true, false, true, false}, -1, {0, 1, 4, 5}},
        {"kills and chat of player 1", {true, false, true, false}, 1, {0, 4}},
        {"everything of player 1", {}, 1, {0, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The player is set on the source and the kinds on the proxy, so a case sees both filters
        // at once: kills and chat of player 1 leave 0 and 4, as the chat is player 0's.
        model.setPlayer(c.player);
        proxy.setKinds(c.kinds);
        ASSERT_EQ(proxy.rowCount(), c.positions.size());
        for (int row = 0; row < proxy.rowCount(); ++row) {
            // Compares addresses, not contents: the proxy has to hand out the very event held in
            // the recording.
            EXPECT_EQ(&proxy.eventAt(row), &events->events[c.positions[row]]);
            EXPECT_EQ(proxy.index(row, 0).data(DemoEventsModel::ServerTimeRole).toLongLong(),
                      1000 * (c.positions[row] + 1));
        }
        // Asked for hidden events too, where rowOf must give -1, which is also what indexOf
        // returns for a position not in the list.
        for (int position = 0; position < events->events.size(); ++position)
            EXPECT_EQ(proxy.rowOf(position), c.positions.indexOf(position)) << position;
    }
    // Another recording keeps the kinds chosen.
    proxy.setKinds({false, false, true, false});
    // The last case left player 1 chosen, who has no chat. Two rows can only appear if new events
    // drop the choice of player while the proxy keeps its kinds.
    model.setEvents(oneOfEachKind());
    EXPECT_EQ(proxy.rowCount(), 2);
    model.setEvents(nullptr);
    EXPECT_EQ(proxy.rowCount(), 0);
}

// The match with the game's announcements: 8 rows, two of them announcements, one a team kill
// and one a chat line.
TEST_F(DemoEventsPanel, AFilterOfKindsNarrowsTheListAndTheTimelineAndIsRemembered)
{
    createFile(demoDir() + "/cup/gate.dm_84", matchRecording(40, true, true));
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/gate.dm_84", 8));
    QAbstractItemModelTester tester(events()->model());
    const auto box = [&](const char* name) { return control<QCheckBox>(name); };
    for (const char* name :
         {"chkEventsKills", "chkEventsTeamKills", "chkEventsChat", "chkEventsAnnouncements"})
        EXPECT_TRUE(box(name)->isChecked()) << name;
    EXPECT_EQ(box("chkEventsChat")->text(), "Chat");
    // The box is looked up by name at each click, so the helper still works on the new window
    // after the restart.
    const auto click = [&](const char* name) { QTest::mouseClick(box(name), Qt::LeftButton); };
    const auto markTimes = [&] {
        QList<qint64> times;
        for (const EventTimeline::Mark& mark : timeline()->marks())
            times << mark.at;
        std::sort(times.begin(), times.end());
        return times;
    };
    const auto legendHas = [&](const QString& text) {
        const QList<TimelineLegend::Entry> legend =
            control<TimelineLegend>("picEventsLegend")->entries();
        return std::any_of(legend.begin(), legend.end(),
                           [&](const auto& entry) { return entry.text == text; });
    };
    // Eight rows but seven marks: the chat line at 27500 has none on the timeline.
    ASSERT_EQ(markTimes(), QList<qint64>({15000, 16000, 20000, 21000, 22000, 24000, 25000}));

    // Without chat and announcements the chosen kill stays chosen, the cursor on it.
    clickRow(events(), 3);
    ASSERT_EQ(rows()[3], "19:47 Bob Thompson Cid");
    click("chkEventsChat");
    click("chkEventsAnnouncements");
    EXPECT_EQ(rows(),
              QStringList({"19:53 Axe MP40 Bob", "19:48 Bob Thompson Axe", "19:47 Bob Thompson Cid",
                           "19:46 Bob Grenade Axe", "19:43 Axe MP40 Cid"}));
    // The kill at 21000 moves from row 3 to row 2, as the announcement at 16000 above it is gone.
    EXPECT_EQ(events()->currentIndex().row(), 2);
    EXPECT_EQ(selectedRows(), QList<int>({2}));
    EXPECT_EQ(markTimes(), QList<qint64>({15000, 20000, 21000, 22000, 25000}));
    EXPECT_FALSE(legendHas("Announcements"));
    EXPECT_TRUE(control<QPushButton>("cmdWatchFromHere")->isEnabled());
    // The next mark after 21000 is the kill at 22000, now in row 3.
    QTest::keyClick(timeline(), Qt::Key_Right);
    EXPECT_EQ(events()->currentIndex().row(), 3) << "the marks follow the rows shown";

    // Only the team kill; the chat line shown again spans the row as before.
    click("chkEventsKills");
    EXPECT_EQ(rows(), QStringList({"19:43 Axe MP40 Cid"}));
    EXPECT_EQ(markTimes(), QList<qint64>({25000}));
    EXPECT_FALSE(control<QPushButton>("cmdWatchFromHere")->isEnabled()) << "its event hidden";
    click("chkEventsChat");
    EXPECT_EQ(rows(), QStringList({"19:43 Axe MP40 Cid", "19:40 Bob says gg"}));
    // The span has to follow the chat line to its new row and must not stay on the kill's row.
    EXPECT_TRUE(events()->isFirstColumnSpanned(1, {}));
    EXPECT_FALSE(events()->isFirstColumnSpanned(0, {}));

    // Remembered for the next start, and kept for the next demo.
    closeWindow();
    startEnlarged();
    EXPECT_FALSE(box("chkEventsKills")->isChecked());
    EXPECT_TRUE(box("chkEventsTeamKills")->isChecked());
    EXPECT_TRUE(box("chkEventsChat")->isChecked());
    EXPECT_FALSE(box("chkEventsAnnouncements")->isChecked());
    // This match has six events and no announcements; two rows means the saved kinds were applied
    // to it.
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 2));
    EXPECT_EQ(rows(), QStringList({"19:43 Axe MP40 Cid", "19:40 Bob says gg"}));

    // A highlight chosen shows its kills again, and chooses them.
    clickRow(highlights(), 0);
    EXPECT_TRUE(box("chkEventsKills")->isChecked());
    EXPECT_EQ(rows().size(), 6);
    EXPECT_EQ(selectedRows(), QList<int>({1, 2, 3}));
    // Five seconds ahead of the first kill of the three, which is at 20000.
    EXPECT_EQ(timeCode(), "15000");
}

} // namespace
} // namespace krellix::test
