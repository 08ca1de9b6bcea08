/*
 * Builds small recordings in memory and checks what findHighlights, highlightText, scoreboard and
 * HighlightsModel make of them. The helpers match, kill, chat and announced produce the events,
 * and a highlight refers back to them by index, so the position of an event in its list is part of
 * what is expected. Two table-driven suites cover kills and objectives, and single tests cover
 * ordering, wording, colours and score lines. One test reads a real recording and checks general
 * rules instead of fixed results.
 */
#include "app/events/highlightsmodel.h"
#include "app/events/teams.h"
#include "core/demo/highlights.h"
#include "core/demo/scoreboard.h"
#include "tests/demowriter.h"
#include "tests/realrecordings.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

#include <memory>
#include <tuple>

#include <gtest/gtest.h>

namespace krellix {
namespace {

// Players 0 to 2 on the first team, 3 to 5 on the second; 0 recorded.
demo::DemoEvents match(const QList<demo::DemoEvent>& kills)
{
    demo::DemoEvents events;
    events.error = demo::DemoEventsError::None;
    events.recordingClient = 0;
    // Clients are added in order, so a player's position in the list equals the client number.
    // Later tests rely on this when they write events.players[client].
    for (int client = 0; client < 6; ++client)
        events.players.append({client, QString("P%1").arg(client), client < 3 ? 1 : 2});
    events.events = kills;
    return events;
}

// A kill at `seconds` of `victim` by `killer` (-1: the world), its kind as the teams make it.
demo::DemoEvent kill(double seconds, int killer, int victim)
{
    demo::DemoEvent event;
    // The conversion cuts to whole milliseconds: 2.5 seconds becomes 2500.
    event.serverTime = qint32(seconds * 1000);
    event.killer = killer;
    event.victim = victim;
    event.killerName = killer >= 0 ? QString("P%1").arg(killer) : QString();
    // This test must come before the team comparison. The world is -1, which is below 3 and would
    // pass for a first-team player, and a player who kills themselves would otherwise count as a
    // team killer.
    if (killer < 0 || killer == victim)
        event.kind = demo::DemoEventKind::Suicide;
    else if ((killer < 3) == (victim < 3))
        event.kind = demo::DemoEventKind::TeamKill;
    else
        event.kind = demo::DemoEventKind::Kill;
    return event;
}

demo::DemoEvent chat(double seconds, int sender)
{
    // The sender goes into the killer field, so an event's kind has to be checked before its
    // killer is taken as the author of a kill.
    demo::DemoEvent event;
    event.serverTime = qint32(seconds * 1000);
    event.kind = demo::DemoEventKind::Chat;
    event.killer = sender;
    return event;
}

// What the game announced at `seconds`.
demo::DemoEvent announced(double seconds, demo::ObjectiveAction action, int team,
                          QString target = {}, int player = -1)
{
    // With the default arguments the announcement names neither an objective nor a player. A team
    // of 0 stands for an announcement that names no team. The text is built from the time, so
    // announcements at different times can be told apart by it.
    demo::DemoEvent event;
    event.killer = player;
    event.killerName = player >= 0 ? QString("P%1").arg(player) : QString();
    event.serverTime = qint32(seconds * 1000);
    event.kind = demo::DemoEventKind::Announcement;
    event.objective = action;
    event.team = team;
    event.target = std::move(target);
    event.text = QStringLiteral("text at %1").arg(seconds);
    return event;
}

// The parts of a highlight that the kill cases compare. The events are indices into the case's own
// list, counting chats and other players' kills too.
struct Found
{
    demo::HighlightKind kind;
    int player;
    QList<int> events;
    bool operator==(const Found&) const = default;
};

// GoogleTest finds this through the argument's namespace and uses it to print a readable value
// when a comparison of Found lists fails.
void PrintTo(const Found& found, std::ostream* os)
{
    *os << (found.kind == demo::HighlightKind::Spree ? "spree" : "multikill") << " of "
        << found.player << ":";
    for (int event : found.events)
        *os << " " << event;
}

// One row of the table. The name becomes part of the test's name, so it must be unique in the
// suite and hold only letters, digits and underscores.
struct HighlightsCase
{
    const char* name;
    QList<demo::DemoEvent> events;
    QList<Found> found;
};

// Carries the parameter type for TEST_P and needs no state. The plain TEST cases that share its
// name don't use this class, and the parameterized ones are registered under the Cases/ prefix, so
// the two don't clash.
class FindHighlights : public ::testing::TestWithParam<HighlightsCase>
{
};

TEST_P(FindHighlights, FindsTheMoments)
{
    const demo::DemoEvents events = match(GetParam().events);
    QList<Found> found;
    for (const demo::Highlight& highlight : findHighlights(events)) {
        found.append({highlight.kind, highlight.player, highlight.events});
        // A highlight's time span must be exactly that of its first and last event, which also
        // requires the indices to be in time order.
        EXPECT_EQ(highlight.startServerTime, events.events[highlight.events.first()].serverTime);
        EXPECT_EQ(highlight.endServerTime, events.events[highlight.events.last()].serverTime);
        // The kill helper leaves the event's team unset, so the expected team follows from the
        // roster that match builds.
        EXPECT_EQ(highlight.team, highlight.player < 3 ? 1 : 2);
    }
    // The lists are compared in order, so a case fixes the sequence of the highlights as well as
    // their content.
    EXPECT_EQ(found, GetParam().found);
}

constexpr demo::HighlightKind Multi = demo::HighlightKind::MultiKill;
constexpr demo::HighlightKind Spree = demo::HighlightKind::Spree;

// The rows pin the limits. Kills at 1, 4 and 7 seconds form one multikill although they span six
// seconds, because the limit of three seconds holds between neighbours; the chat at index 2 is
// passed over. A gap of 3.001 seconds breaks the chain, so the first kill is dropped and the next
// three count. A spree needs five kills with no time limit. In the three rows where it ends, four
// kills come before the break and one after, so neither side reaches five. A quick spree yields
// both kinds, the multikill first.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindHighlights,
    ::testing::Values(
        HighlightsCase{"TwoKillsAreNothing", {kill(1, 0, 3), kill(2, 0, 4)}, {}},
        HighlightsCase{"ThreeWithinThreeSecondsEach",
                       {kill(1, 0, 3), kill(4, 0, 4), chat(5, 1), kill(7, 0, 5)},
                       {{Multi, 0, {0, 1, 3}}}},
        HighlightsCase{"ALongerGapStartsAnew",
                       {kill(1, 0, 3), kill(4.001, 0, 4), kill(5, 0, 5), kill(8, 0, 3)},
                       {{Multi, 0, {1, 2, 3}}}},
        HighlightsCase{"TeamKillsAndSuicidesNeverCount",
                       {kill(1, 0, 3), kill(2, 0, 1), kill(3, 0, 4), kill(4, 0, 0)},
                       {}},
        HighlightsCase{
            "OtherPlayersInBetweenChangeNothing",
            {kill(1, 3, 0), kill(1, 4, 1), kill(2, 3, 2), kill(2.5, 1, 5), kill(3, 3, 1)},
            {{Multi, 3, {0, 2, 4}}}},
        HighlightsCase{
            "FiveWithoutDyingHoweverLong",
            {kill(10, 4, 0), kill(50, 4, 1), kill(90, 4, 2), kill(130, 4, 0), kill(170, 4, 1)},
            {{Spree, 4, {0, 1, 2, 3, 4}}}},
        HighlightsCase{"DyingEndsASpree",
                       {kill(10, 4, 0), kill(50, 4, 1), kill(90, 4, 2), kill(130, 4, 0),
                        kill(131, 0, 4), kill(170, 4, 1)},
                       {}},
        HighlightsCase{"ATeamKillEndsASpree",
                       {kill(10, 4, 0), kill(50, 4, 1), kill(90, 4, 2), kill(130, 4, 0),
                        kill(131, 4, 5), kill(170, 4, 1)},
                       {}},
        HighlightsCase{"TheWorldEndsASpree",
                       {kill(10, 4, 0), kill(50, 4, 1), kill(90, 4, 2), kill(130, 4, 0),
                        kill(131, -1, 4), kill(170, 4, 1)},
                       {}},
        HighlightsCase{"AQuickSpreeIsBoth",
                       {kill(1, 5, 0), kill(2, 5, 1), kill(3, 5, 2), kill(4, 5, 0), kill(5, 5, 1)},
                       {{Multi, 5, {0, 1, 2, 3, 4}}, {Spree, 5, {0, 1, 2, 3, 4}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindHighlights, TheRecordingPlayersComeFirstWhenAsked)
{
    // Player 3 has the earlier triple and player 0, whom match makes the recording player, the
    // later one. Time order and recording-player order therefore give opposite results.
    const demo::DemoEvents events = match({kill(1, 3, 0), kill(2, 3, 1), kill(3, 3, 2),
                                           kill(20, 0, 3), kill(21, 0, 4), kill(22, 0, 5)});
    const QList<demo::Highlight> plain = findHighlights(events);
    // Stops the test here if the count is wrong, as indexing past the end of the list below would
    // be invalid.
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain[0].player, 3);
    const QList<demo::Highlight> mineFirst = findHighlights(events, true);
    ASSERT_EQ(mineFirst.size(), 2);
    EXPECT_EQ(mineFirst[0].player, 0);
    EXPECT_EQ(mineFirst[0].playerName, "P0");
    EXPECT_EQ(mineFirst[1].player, 3);
}

// A real match of 99 kills: every highlight keeps the rules, and no kill that could lengthen
// one is left out of it.
TEST(FindHighlights, SharedRecordingKeepsTheRules)
{
    const QString path = realRecording("oa_bots.dm_71");
    const demo::DemoEvents events = demo::readDemoEvents(QFile::encodeName(path));
    const QList<demo::DemoEvent>& all = events.events;
    const QList<demo::Highlight> highlights = findHighlights(events);
    // Without this the loop below would pass on an empty list without checking a thing.
    ASSERT_FALSE(highlights.isEmpty());
    for (const demo::Highlight& highlight : highlights) {
        const int player = highlight.player;
        // Only kills of kind Kill count, so a team kill or suicide by the same player is no part
        // of a highlight.
        const auto killsOf = [&](int i) {
            return all[i].kind == demo::DemoEventKind::Kill && all[i].killer == player;
        };
        const int first = highlight.events.first(), last = highlight.events.last();
        // Compares both ways over the whole span: a kill by the player missing from the highlight
        // fails, and so does a listed event that isn't one of their kills.
        for (int i = first; i <= last; ++i)
            EXPECT_EQ(killsOf(i), highlight.events.contains(i)) << i;
        if (highlight.kind == demo::HighlightKind::MultiKill) {
            EXPECT_GE(highlight.kills(), 3);
            for (int k = 1; k < highlight.kills(); ++k) {
                EXPECT_LE(all[highlight.events[k]].serverTime -
                              all[highlight.events[k - 1]].serverTime,
                          3000);
            }
            // Walks back to the player's nearest earlier kill and stops there. Had it been 3000 ms
            // or less before the first one, it would have belonged to this multikill.
            for (int i = first - 1; i >= 0; --i) {
                if (killsOf(i)) {
                    EXPECT_GT(all[first].serverTime - all[i].serverTime, 3000);
                    break;
                }
            }
        } else {
            // Every kind other than MultiKill lands here and is held to the rules of a spree. An
            // objective highlight would fail, since its kills() is 0, so the recording must not
            // yield one.
            EXPECT_GE(highlight.kills(), 5);
            // Looks at each event in the span whoever caused it, so a death by another player, by
            // the world or by the player's own hand would show up.
            for (int i = first; i <= last; ++i)
                EXPECT_NE(all[i].victim, player) << i;
        }
    }
}

HighlightsModel::Words highlightWords()
{
    // The words are filled in by position, so their order must follow the declaration of Words. %1
    // is replaced by a count in the kill lines and by a name in the last one. The expected strings
    // in the tests below repeat these words and have to change with them.
    HighlightsModel::Words words{
        "Triple kill",          "Quadruple kill", "Multi-kill ×%1", "Spree of %1", {}, {},
        "%1 recorded this demo"};
    words.objectives = {{"Dynamite planted", "Dynamite defused", "Constructed", "Damaged",
                         "Destroyed", "Objective taken", "Objective returned", "Objective secured",
                         "Captured"},
                        "Axis",
                        "Allies"};
    words.teams = {"Axis", "Allies", "Red", "Blue", "Spectators", "client %1"};
    return words;
}

// A highlight's line, its kills counted; a player the recording never named is their client.
TEST(HighlightText, NamesTheKindPlayerWeaponsAndClock)
{
    const HighlightsModel::Words words = highlightWords();
    // Each row gives a name as recorded and the line it should lead to. Colour codes are removed
    // before the name is judged: "^1P0" becomes P0, while "^7 " leaves only a blank and so falls
    // back to the client number.
    const struct
    {
        const char* name;
        int kills;
        QString killerName;
        QString line;
    } cases[] = {
        {"Triple", 3, "P0", "Triple kill — P0 — MP40 ×3 — +1:00"},
        {"Quadruple", 4, "^1P0", "Quadruple kill — P0 — MP40 ×4 — +1:00"},
        {"Seven", 7, "P0", "Multi-kill ×7 — P0 — MP40 ×7 — +1:00"},
        {"Nameless", 3, "", "Triple kill — client 0 — MP40 ×3 — +1:00"},
        {"ColourCodesAlone", 3, "^7 ", "Triple kill — client 0 — MP40 ×3 — +1:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<demo::DemoEvent> kills;
        for (int k = 0; k < c.kills; ++k) {
            // Kills come 100 ms apart, well inside the multikill limit, and the victims rotate
            // through 3, 4 and 5 so that each is an enemy.
            kills.append(kill(61 + k * 0.1, 0, 3 + k % 3));
            kills.last().means = QStringLiteral("MP40");
            kills.last().killerName = c.killerName;
        }
        demo::DemoEvents events = match(kills);
        // The name is replaced in the roster as well as in the events; otherwise the nameless rows
        // could still find "P0" there.
        events.players[0].name = c.killerName;
        // The clock counts from this time: the first kill at 61000 ms less 1000 ms is one minute,
        // shown as +1:00.
        events.firstServerTime = 1000;
        // Seven kills without a death also make a spree, but the multikill is listed first and is
        // the one taken here. value(0) gives an empty highlight instead of reading out of range if
        // none was found.
        EXPECT_EQ(highlightText(findHighlights(events).value(0), events, words), c.line);
    }
}

// The list in the order things happened, whoever did them; the recording player's marked, each
// line in its team's colour.
TEST(HighlightsModel, InTheOrderTheyHappenedTheRecordersMarked)
{
    auto events = std::make_shared<demo::DemoEvents>(
        match({kill(1, 3, 0), kill(2, 3, 1), kill(3, 3, 2),
               announced(10, demo::ObjectiveAction::Destroyed, 2, "Truck"), kill(20, 0, 3),
               kill(21, 0, 4), kill(22, 0, 5)}));
    // The weapon is filled in before the model gets the events, as the kill helper leaves it unset
    // and the lines show it.
    for (demo::DemoEvent& event : events->events)
        event.means = QStringLiteral("MP40");
    HighlightsModel model;
    // Attached while the model is still empty, so that it also watches the change setEvents makes.
    QAbstractItemModelTester tester(&model);
    model.setWords(highlightWords());
    model.setEvents(events);
    QStringList lines;
    for (int row = 0; row < model.rowCount(); ++row)
        lines << model.index(row).data().toString();
    // The first start time is left alone here, so the clock reads the plain server time: the kill
    // at 1000 ms shows as +0:01.
    EXPECT_EQ(lines, QStringList({"Triple kill — P3 — MP40 ×3 — +0:01",
                                  "Destroyed — Allies — Truck — +0:10",
                                  "Triple kill — P0 — MP40 ×3 — +0:20"}));
    // The team colour depends on the background it is shown on, so the expected colour is worked
    // out from the palette's base colour.
    const QColor background = QGuiApplication::palette().color(QPalette::Base);
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = model.index(row);
        // Only row 2 belongs to player 0, the recording player, and so has a decoration. It is
        // also the only row of team 1: row 0 is player 3's and row 1 was announced for team 2.
        EXPECT_EQ(index.data(Qt::DecorationRole).isValid(), row == 2) << row;
        EXPECT_EQ(index.data(Qt::ForegroundRole).value<QColor>(),
                  teamColour(row == 2 ? 1 : 2, background))
            << row;
    }
    EXPECT_EQ(model.index(2).data(Qt::ToolTipRole).toString(), "P0 recorded this demo");
}

// One row of the objectives table. Its name follows the same rules as in the kill table, since it
// too becomes part of a test name.
struct ObjectivesCase
{
    const char* name;
    QList<demo::DemoEvent> events;
    // Each highlight's announcements, team and objective.
    QList<std::tuple<QList<int>, int, QString>> found;
};

class FindObjectives : public ::testing::TestWithParam<ObjectivesCase>
{
};

TEST_P(FindObjectives, OneHighlightForEachDeed)
{
    const demo::DemoEvents events = match(GetParam().events);
    QList<std::tuple<QList<int>, int, QString>> found;
    // Kill highlights found along the way are skipped, so a case may mix in kills and still list
    // only its objectives.
    for (const demo::Highlight& highlight : findHighlights(events, true)) {
        if (highlight.kind != demo::HighlightKind::Objective)
            continue;
        // Team and target are compared with the table and not with the first event, because a
        // later announcement of the same deed can supply what the first one lacks.
        found.append({highlight.events, highlight.team, highlight.target});
        const demo::DemoEvent& first = events.events[highlight.events.first()];
        // The first player an announcement names, if any.
        int named = -1;
        // Takes the first killer that isn't negative and keeps it. If no announcement names a
        // player, the result stays -1, which the highlight must then hold too.
        for (const int index : highlight.events)
            if (named < 0)
                named = events.events[index].killer;
        EXPECT_EQ(highlight.player, named);
        // An objective's events are announcements, so its kill count is zero even though its list
        // of events isn't empty.
        EXPECT_EQ(highlight.kills(), 0);
        EXPECT_EQ(highlight.objective, first.objective);
        EXPECT_EQ(highlight.text, first.text);
        EXPECT_EQ(highlight.startServerTime, first.serverTime);
        EXPECT_EQ(highlight.endServerTime, events.events[highlight.events.last()].serverTime);
    }
    EXPECT_EQ(found, GetParam().found);
}

constexpr demo::ObjectiveAction Planted = demo::ObjectiveAction::Planted;
constexpr demo::ObjectiveAction Destroyed = demo::ObjectiveAction::Destroyed;

INSTANTIATE_TEST_SUITE_P(
    Cases, FindObjectives,
    ::testing::Values(ObjectivesCase{"ThePopupAndTheMapsPrintOfOneDeedAreOne",
                                     {announced(10, Planted, 2, "Depot Gate"), kill(10.5, 0, 3),
                                      announced(11, Planted, 0)},
                                     {{{0, 2}, 2, "Depot Gate"}}},
                      ObjectivesCase{"AnotherDeedOrTeamIsAnother",
                                     {announced(10, Planted, 2, "Gate"),
                                      announced(10.1, Destroyed, 2, "Gate"),
                                      announced(10.2, Destroyed, 1, "Wall")},
                                     {{{0}, 2, "Gate"}, {{1}, 2, "Gate"}, {{2}, 1, "Wall"}}},
                      ObjectivesCase{"TheSameDeedLaterIsAnother",
                                     {announced(10, Destroyed, 2), announced(12.001, Destroyed, 2)},
                                     {{{0}, 2, ""}, {{1}, 2, ""}}},
                      ObjectivesCase{"ThePlayerAPrintNamesIsTheHighlights",
                                     {announced(10, demo::ObjectiveAction::Taken, 0, "Gold"),
                                      announced(10.5, demo::ObjectiveAction::Taken, 2, "", 4)},
                                     {{{0, 1}, 2, "Gold"}}},
                      ObjectivesCase{"AfterTheRecordingPlayersKills",
                                     {announced(1, Destroyed, 1, "Truck"), kill(2, 0, 3),
                                      kill(3, 0, 4), kill(4, 0, 5)},
                                     {{{0}, 1, "Truck"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Asked for, the recording player's moments come first; else each comes when it happened, the
// game's announcements, which are nobody's, too.
TEST(FindObjectives, TheRecordingPlayersMomentsFirstOnlyWhenAsked)
{
    // The announcement precedes the kills and names no player, so it leads in time order but falls
    // behind the recording player's multikill when that player is put first.
    const demo::DemoEvents events =
        match({announced(1, Destroyed, 1), kill(2, 0, 3), kill(3, 0, 4), kill(4, 0, 5)});
    const QList<demo::Highlight> mineFirst = findHighlights(events, true);
    ASSERT_EQ(mineFirst.size(), 2);
    EXPECT_EQ(mineFirst[0].kind, demo::HighlightKind::MultiKill);
    EXPECT_EQ(mineFirst[1].kind, demo::HighlightKind::Objective);
    const QList<demo::Highlight> inTime = findHighlights(events);
    ASSERT_EQ(inTime.size(), 2);
    EXPECT_EQ(inTime[0].kind, demo::HighlightKind::Objective);
    EXPECT_EQ(inTime[1].kind, demo::HighlightKind::MultiKill);
}

// An objective's line: what happened, the team as the game names it, the objective or, where
// the game names none, the announcement.
TEST(HighlightText, SaysWhatHappenedToTheObjective)
{
    // The two differ in action, so they stay separate highlights. The second has neither team nor
    // target, which makes its line fall back on the announcement's text.
    demo::DemoEvents events =
        match({announced(61, Planted, 2, "Main Gate"), announced(62, Destroyed, 0)});
    events.events[1].text = QStringLiteral("^1The Truck ^7has been destroyed!");
    events.firstServerTime = 1000;
    const HighlightsModel::Words words = highlightWords();
    const QList<demo::Highlight> highlights = findHighlights(events);
    ASSERT_EQ(highlights.size(), 2);
    EXPECT_EQ(highlightText(highlights[0], events, words),
              "Dynamite planted — Allies — Main Gate — +1:00");
    // A map's print says what happened and who did it in its own words, once.
    EXPECT_EQ(highlightText(highlights[1], events, words), "The Truck has been destroyed! — +1:01");
    events.events[1].text = QStringLiteral("^1Allies ^7have destroyed the Truck!");
    // Even with a team set, the line must not add "Allies" in front, as the text already says it.
    events.events[1].team = 2;
    // The events have changed since the first search, so the highlights are searched for again.
    EXPECT_EQ(highlightText(findHighlights(events).value(1), events, words),
              "Allies have destroyed the Truck! — +1:01");
    // A popup names the objective, whose player a print of the same deed may name.
    events.events[0].killer = 3;
    // The roster still calls client 3 "P3", so the expected line shows that the name in the event
    // is preferred, without its colour code.
    events.events[0].killerName = QStringLiteral("^1Blaze");
    EXPECT_EQ(highlightText(findHighlights(events).value(0), events, words),
              "Dynamite planted — Blaze — Allies — Main Gate — +1:00");
}

TEST(Scoreboard, CountsEachPlayersKillsDeathsAndBestSpree)
{
    // Player 0 kills twice, dies, then kills once more, so the best spree is 2 and not 3. The
    // world's kill of player 1 and player 4's own death both count as suicides.
    demo::DemoEvents events = match({kill(1, 0, 3), kill(2, 0, 4), kill(3, 3, 0), kill(4, 0, 5),
                                     kill(5, 1, 2), kill(6, -1, 1), kill(7, 4, 4)});
    // The reader's tallies of kills, deaths and team kills.
    const QList<std::array<int, 3>> tallies = {{3, 1, 0}, {0, 1, 1}, {0, 1, 0},
                                               {1, 1, 0}, {0, 2, 0}, {0, 1, 0}};
    // The tallies are written by hand and must agree with the kills above. They hold no suicides
    // or sprees, so those two columns can only come from the events.
    for (int client = 0; client < 6; ++client) {
        events.players[client].kills = tallies[client][0];
        events.players[client].deaths = tallies[client][1];
        events.players[client].teamKills = tallies[client][2];
    }
    const QList<demo::ScoreLine> lines = scoreboard(events);
    ASSERT_EQ(lines.size(), 6);
    // After the client, name and team come kills, deaths, team kills, suicides and best spree. The
    // extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(lines[0], (demo::ScoreLine{0, "P0", 1, 3, 1, 0, 0, 2}));
    EXPECT_EQ(lines[1], (demo::ScoreLine{1, "P1", 1, 0, 1, 1, 1, 0}));
    EXPECT_EQ(lines[3], (demo::ScoreLine{3, "P3", 2, 1, 1, 0, 0, 1}));
    EXPECT_EQ(lines[4], (demo::ScoreLine{4, "P4", 2, 0, 2, 0, 1, 0}));
}

} // namespace
} // namespace krellix
