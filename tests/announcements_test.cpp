/*
 * Feeds server command lines to printAnnouncement and checks which objective action and team come
 * out, or that no event does. Each row of the table at the end becomes one test: commandWords
 * splits the command, and the event found is compared with the row.
 */
#include "core/demo/announcements.h"
#include "core/demo/servercommand.h"

#include <gtest/gtest.h>

namespace krellix::demo {
namespace {

struct PrintCase
{
    const char* command;
    ObjectiveAction action; // None: no announcement
    // 1 stands for the Axis, 2 for the Allies, 0 when the words name neither. It is not compared
    // when the action is None.
    int team;
};

class PrintAnnouncement : public ::testing::TestWithParam<PrintCase>
{
};

// The maps' own words, as their scripts print them in the middle of the screen.
TEST_P(PrintAnnouncement, ReadsWhatTheMapSays)
{
    const PrintCase& c = GetParam();
    const std::optional<DemoEvent> event = printAnnouncement(commandWords(c.command));
    if (c.action == ObjectiveAction::None) {
        EXPECT_FALSE(event);
        return;
    }
    // Stops the case here when there is no event, as the lines below read through the optional.
    ASSERT_TRUE(event);
    EXPECT_EQ(event->kind, DemoEventKind::Announcement);
    EXPECT_EQ(event->objective, c.action);
    EXPECT_EQ(event->team, c.team);
    EXPECT_FALSE(event->text.isEmpty());
}

// The team is the one that acted, not the one named: "Axis have destroyed the Allied Command
// Post!" gives 1, and so does "The Allied Command Post has been destroyed!", which names only the
// losers. The same words sent with print give nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintAnnouncement,
    ::testing::Values(
        PrintCase{R"(cpm "Allies have destroyed the Main Gate!")", ObjectiveAction::Destroyed, 2},
        PrintCase{R"(cp "^1Axis ^7team has built the Command Post!")", ObjectiveAction::Constructed,
                  1},
        PrintCase{R"(cpm "Allied team has stolen the Gold!")", ObjectiveAction::Taken, 2},
        PrintCase{R"(cpmi 5 "The Axis have secured the documents!")", ObjectiveAction::Secured, 1},
        PrintCase{R"(cpm "The Allies have defused the dynamite planted at the Depot!")",
                  ObjectiveAction::Defused, 2},
        PrintCase{R"(cpm "The Forward Bunker has been captured!")", ObjectiveAction::Captured, 0},
        PrintCase{R"(cpm "Axis have destroyed the Allied Command Post!")",
                  ObjectiveAction::Destroyed, 1},
        PrintCase{R"(cpm "The Allied Command Post has been destroyed!")",
                  ObjectiveAction::Destroyed, 1},
        PrintCase{R"(cpm "Axis Command Post constructed. Charge speed increased!")",
                  ObjectiveAction::Constructed, 1},
        PrintCase{R"(cp "Prepare to fight!")", ObjectiveAction::None, 0},
        PrintCase{R"(print "Allies have destroyed the Main Gate!")", ObjectiveAction::None, 0},
        PrintCase{R"(cpm)", ObjectiveAction::None, 0}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

} // namespace
} // namespace krellix::demo
