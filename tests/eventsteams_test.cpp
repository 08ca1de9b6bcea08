/*
 * Tests how teams show in the events list, the choice of player and the scoreboard. Most tests
 * write or copy a recording into the demo folder, start the window, select the recording and wait
 * for its number of events before they read anything. The scoreboard is a tree with teams above
 * their players, or a flat list when a game has no teams, and the helpers turn it into indented
 * text lines that are compared whole. The last test fills the scoreboard model directly, without a
 * window, to reach tallies and round results a short match would not give.
 */
#include "app/events/demoeventsmodel.h"
#include "app/events/scoreboardmodel.h"
#include "app/events/teams.h"
#include "tests/demowriter.h"
#include "tests/eventspanelfixture.h"
#include "tests/realrecordings.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPalette>
#include <QRegularExpression>

namespace krellix::test {
namespace {

// Asks for the colour against the list's current background, as the views are expected to do, so
// the tests hold under a light or a dark palette.
QColor teamOnBase(int team)
{
    return teamColour(team, QGuiApplication::palette().color(QPalette::Base));
}

// Each line of a tree, its cells joined by blanks, the lines under another indented.
QStringList boardLines(const QAbstractItemModel* model, const QModelIndex& parent = {},
                       const QString& indent = {})
{
    QStringList lines;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        QStringList cells;
        for (int column = 0; column < model->columnCount(parent); ++column)
            cells << model->index(row, column, parent).data().toString();
        lines << indent + cells.join(u' ');
        // Lines beneath another hang on its column 0, so the recursion goes through that cell and
        // ends at a line without rows. Each level adds two blanks, which lets a test tell a
        // player's line from a team's by its first character.
        lines << boardLines(model, model->index(row, 0, parent), indent + QStringLiteral("  "));
    }
    return lines;
}

// The name cells of a tree, with the lines under another, that carry the recording player's
// mark.
QStringList markedNames(const QAbstractItemModel* model, const QModelIndex& parent = {})
{
    QStringList names;
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex name = model->index(row, 0, parent);
        // The mark is known by a decoration being there at all; what the icon looks like is not
        // checked.
        if (name.data(Qt::DecorationRole).isValid())
            names << name.data().toString();
        names << markedNames(model, name);
    }
    return names;
}

// Adds access to the scoreboard and the choice of player to the panel fixture. The controls are
// fetched at each call and not kept, so nothing here has to be set up before the window is
// started.
class EventsTeams : public DemoEventsPanel
{
protected:
    QAbstractItemModel* board() { return scores()->model(); }
    // With no child it gives the top line `row`; otherwise the `child`-th line beneath it. Both
    // are rows as currently sorted, so the same numbers can mean another player after a click on a
    // header.
    QModelIndex boardLine(int row, int child = -1)
    {
        const QModelIndex top = board()->index(row, 0);
        return child < 0 ? top : board()->index(child, 0, top);
    }
    void clickLine(const QModelIndex& line)
    {
        // Without this a line outside the visible part would have its rectangle outside the
        // viewport, and the click would miss it.
        scores()->scrollTo(line);
        QTest::mouseClick(scores()->viewport(), Qt::LeftButton, {},
                          scores()->visualRect(line).center());
    }
    void clickHeader(int column)
    {
        QHeaderView* header = scores()->header();
        // The middle of the section as it lies in the viewport, so a header scrolled sideways is
        // still hit. The click goes to the viewport, which is the widget that receives a header's
        // mouse events.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    QComboBox* players() { return control<QComboBox>("cboEventsPlayer"); }
};

// Names in their team's colours, the recording player marked, a team kill and a head shot marked
// beside the weapon and told in words.
TEST_F(EventsTeams, TheListColoursTheTeamsAndMarksWhatHappened)
{
    SyntheticDemo match;
    match.gameName = "legacy"; // whose obituary tells a head shot
    match.baselines = 0;
    match.players = {{0, "^1Axe", 1}, {1, "^4Bob", 2}, {2, "Cid", 1}};
    QList<SyntheticSnapshot> snapshots(6);
    for (int i = 0; i < snapshots.size(); ++i) {
        snapshots[i].serverTime = 10000 + i * 500;
        snapshots[i].deltaBack = i == 0 ? 0 : 1;
        snapshots[i].entities = {{.number = 0}, {.number = 1}, {.number = 2}};
    }
    SyntheticEntity headshot = obituary(match, 100, 1, 0, 64);
    // The one obituary with this field set, and row 0 is the one row expected to carry the head
    // shot mark.
    headshot.loopSound = 1;
    snapshots[1].entities.append(headshot);
    snapshots[2].entities.append(obituary(match, 101, 2, 0, 9)); // a team mate
    // Number 5 is not among the players, so the list has to fall back to "client 5" and has no
    // team to colour it by.
    snapshots[3].entities.append(obituary(match, 102, 0, 5, 9)); // by a client never named
    snapshots[4].commands = {"chat \"^4Bob^7: ^2gg\" 1 0"};
    createFile(demoDir() + "/cup/marks.dm_84", writeDemoSnapshots(match, snapshots));
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/marks.dm_84", 4));
    QAbstractItemModelTester tester(events()->model());
    // The match sets no time limit or level start, so the clock counts up from the first snapshot
    // at 10000 in whole seconds: 10500 gives +0:00, 11000 and 11500 give +0:01, and 12000 gives
    // +0:02.
    EXPECT_EQ(rows(), QStringList({"+0:00 Axe Bazooka Bob", "+0:01 Axe Thompson Cid",
                                   "+0:01 client 5 Thompson Axe", "+0:02 Bob says gg"}));

    const QAbstractItemModel* list = events()->model();
    const auto cell = [&](int row, int column, int role) {
        return list->index(row, column).data(role);
    };
    const struct
    {
        int row;
        int column;
        int team;      // whose colour the name takes; 0 for none
        bool recorder; // the recording player's mark
    } names[] = {
        {0, DemoEventsModel::KillerColumn, 1, true},  {0, DemoEventsModel::VictimColumn, 2, false},
        {1, DemoEventsModel::VictimColumn, 1, false}, {2, DemoEventsModel::KillerColumn, 0, false},
        {2, DemoEventsModel::VictimColumn, 1, true},  {3, DemoEventsModel::KillerColumn, 2, false},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(
            QStringLiteral("row %1 column %2").arg(name.row).arg(name.column).toStdString());
        // For team 0 the role may hold nothing at all: an empty variant converts to the same
        // invalid colour as QColor().
        EXPECT_EQ(cell(name.row, name.column, Qt::ForegroundRole).value<QColor>(),
                  name.team ? teamOnBase(name.team) : QColor());
        EXPECT_EQ(cell(name.row, name.column, Qt::DecorationRole).isValid(), name.recorder);
    }
    const HeldTexts& texts = window().texts();
    // The expected marks come from the window's own texts, so a change of wording does not break
    // the test.
    EXPECT_EQ(cell(0, DemoEventsModel::WeaponColumn, DemoEventsModel::MarksRole).toStringList(),
              QStringList{texts.itmHeadshotMark});
    EXPECT_EQ(cell(1, DemoEventsModel::WeaponColumn, DemoEventsModel::MarksRole).toStringList(),
              QStringList{texts.itmTeamKillMark});
    // A plain kill gives no value rather than an empty list.
    EXPECT_FALSE(cell(2, DemoEventsModel::WeaponColumn, DemoEventsModel::MarksRole).isValid());
    // The tooltip is the same sentence in whichever column it is asked for, followed by a line for
    // each mark and one for the recording player if they took part. The chat line below has
    // neither.
    EXPECT_EQ(cell(0, DemoEventsModel::ClockColumn, Qt::ToolTipRole).toString(),
              "Axe (Axis) \u2014 Bazooka \u2014 Bob (Allies)\nHeadshot\nAxe recorded this demo");
    EXPECT_EQ(cell(1, DemoEventsModel::VictimColumn, Qt::ToolTipRole).toString(),
              "Axe (Axis) \u2014 Thompson \u2014 Cid (Axis)\nTeam kill\nAxe recorded this demo");
    EXPECT_EQ(cell(3, DemoEventsModel::ClockColumn, Qt::ToolTipRole).toString(),
              "Bob (Allies) says gg");

    // The choice of player names the nameless too, and marks who recorded.
    ASSERT_EQ(players()->count(), 5);
    // Kills and deaths in brackets. Axe killed Bob, which counts, and his team mate Cid, which
    // does not count as a kill, and died once to client 5.
    EXPECT_EQ(players()->itemText(1), "Axe (1/1)");
    EXPECT_FALSE(players()->itemIcon(1).isNull());
    EXPECT_EQ(players()->itemData(1, Qt::ForegroundRole).value<QColor>(), teamOnBase(1));
    // Found by client number, the entry's data, as its place in the list is not what is tested.
    EXPECT_EQ(players()->itemText(players()->findData(5)), "client 5 (1/0)");
    EXPECT_TRUE(players()->itemIcon(players()->findData(5)).isNull());
}

// Follows the standard match from the grouped board through sorting by the headers to a click on a
// player's line. The order matters: the clicks at the end rely on the rows as the last sort left
// them.
TEST_F(EventsTeams, TheScoreboardGroupsTheTeamsWithTheirTotals)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    QAbstractItemModelTester tester(board());
    // Name, kills, deaths, team kills, suicides, best spree; the most kills first in each team.
    EXPECT_EQ(boardLines(board()),
              QStringList({"Axis 1 4 1 0 1", "  Axe 1 2 1 0 1", "  Cid 0 2 0 0 0",
                           "Allies 3 1 0 0 3", "  Bob 3 1 0 0 3"}));
    EXPECT_TRUE(scores()->isExpanded(boardLine(0)));
    EXPECT_TRUE(scores()->isExpanded(boardLine(1)));
    EXPECT_EQ(markedNames(board()), QStringList{"Axe"});
    EXPECT_EQ(boardLine(1).data(Qt::ForegroundRole).value<QColor>(), teamOnBase(2));
    EXPECT_EQ(boardLine(1, 0).data(Qt::ForegroundRole).value<QColor>(), teamOnBase(2));
    EXPECT_TRUE(boardLine(0).data(Qt::FontRole).value<QFont>().bold());

    // The headers sort the players within their teams; the teams keep their places.
    const auto names = [&] {
        // Team by team in shown order, so a player who strayed into another team's place would
        // change the result.
        QStringList names;
        for (int team = 0; team < board()->rowCount(); ++team)
            for (int row = 0; row < board()->rowCount(boardLine(team)); ++row)
                names << boardLine(team, row).data().toString();
        return names;
    };
    clickHeader(ScoreboardModel::NameColumn);
    EXPECT_EQ(names(), QStringList({"Axe", "Cid", "Bob"}));
    // A second click on the same header turns the order round, within the Axis only: Bob stays
    // last because the Allies stay second.
    clickHeader(ScoreboardModel::NameColumn);
    EXPECT_EQ(names(), QStringList({"Cid", "Axe", "Bob"}));
    // A tally sorts the most first; equal ones keep their order.
    clickHeader(ScoreboardModel::DeathsColumn);
    // Both have two deaths, so Cid stays ahead of Axe from the sort before. A sort that did not
    // keep the order of equals could swap them.
    EXPECT_EQ(names(), QStringList({"Cid", "Axe", "Bob"}));
    EXPECT_EQ(boardLine(0).data().toString(), "Axis");

    // A player's line narrows the events to theirs; a team's line chooses nobody.
    clickLine(boardLine(0, 1)); // Axe
    // The entry's data is the client number, and Axe's is 0. Of the six events, Bob's kill of Cid
    // and Bob's chat line do not concern him, which leaves four.
    EXPECT_EQ(players()->currentData().toInt(), 0);
    EXPECT_EQ(rows(), QStringList({"19:53 Axe MP40 Bob", "19:48 Bob Thompson Axe",
                                   "19:46 Bob Grenade Axe", "19:43 Axe MP40 Cid"}));
    clickLine(boardLine(1));
    // Still Axe from the click before: a team's line neither picks a player nor clears the one
    // picked.
    EXPECT_EQ(players()->currentData().toInt(), 0);
}

// The real recordings: this game's teams and spectators, the other games' free-for-all whose
// players the recording never named.
TEST_F(EventsTeams, RealRecordingsGroupAsTheirGameDoes)
{
    const struct
    {
        const char* file;
        int events;
        QStringList lines; // the scoreboard's top lines
        QStringList marked;
        QString named; // a player's name as the list and the choice of player show it
    } cases[] = {
        {"oa_bots.dm_71",
         142,
         {"client 2 21 15 0 1 6", "client 1 16 14 0 1 4", "client 3 14 15 0 3 3",
          "client 5 14 16 0 2 2", "client 6 13 16 0 2 4", "client 4 9 22 0 3 2",
          "KrxRecorder 0 1 0 0 0"},
         {"KrxRecorder"},
         "client 3"},
        {"etl_adlernest_part.dm_84",
         3,
         {"Axis 2 1 0 0 1", "Allies 1 2 0 0 1", "Spectators (1)"},
         {"xdd"},
         "[BOT]Nohope"},
        {"etpro_supply_part.dm_84",
         4,
         {"Axis 2 0 0 0 2", "Allies 0 4 2 0 0", "Spectators (2)"},
         {"EDiT-Kevin"},
         "TLR.wzzrd Sheep"},
    };
    // A recording that may not be given away is checked where it is found, and its absence said.
    std::string missing;
    // The copies are made before the window starts. A recording that cannot be found only leaves
    // its reason behind, so the others are still tested.
    for (const auto& c : cases) {
        const QString real = realRecording(c.file);
        if (QFileInfo::exists(real))
            createFile(demoDir() + "/real/" + c.file, readFile(real));
        else
            missing = missingRecordingReason(c.file);
    }
    startEnlarged();
    for (const auto& c : cases) {
        if (!QFileInfo::exists(demoDir() + "/real/" + c.file))
            continue;
        SCOPED_TRACE(c.file);
        // The three recordings have 142, 3 and 4 events, so the wait cannot be met by the list of
        // the one selected before.
        ASSERT_TRUE(selectAndWait(QStringLiteral("real/") + c.file, c.events));
        QAbstractItemModelTester tester(board());
        QStringList top;
        for (int row = 0; row < board()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < board()->columnCount(); ++column)
                cells << boardLine(row).siblingAtColumn(column).data().toString();
            // The spectators' line has a name but empty tallies, which would leave blanks at its
            // end.
            top << cells.join(u' ').trimmed();
        }
        EXPECT_EQ(top, c.lines);
        EXPECT_EQ(markedNames(board()), c.marked);
        // The spectators folded, the teams open; a free-for-all ungrouped, in no colour.
        for (int row = 0; row < board()->rowCount(); ++row) {
            const QModelIndex line = boardLine(row);
            const bool spectators = line.data().toString().startsWith("Spectators");
            // One condition covers both kinds of board: a player in a free-for-all is a top line
            // without children, so it is neither open nor coloured.
            EXPECT_EQ(scores()->isExpanded(line), board()->hasChildren(line) && !spectators);
            EXPECT_EQ(line.data(Qt::ForegroundRole).isValid(),
                      board()->hasChildren(line) && !spectators);
        }
        EXPECT_TRUE(rows().join(u'\n').contains(c.named));
        bool chosen = false;
        // The bracket belongs to the comparison: without it "client 3" would also match an entry
        // such as "client 30 (".
        for (int item = 0; item < players()->count(); ++item)
            chosen = chosen || players()->itemText(item).startsWith(c.named + " (");
        EXPECT_TRUE(chosen);
    }
    // Comes last so that every recording at hand has been checked. A failure among them still
    // fails the test, as a skip does not cover it.
    if (!missing.empty())
        GTEST_SKIP() << missing;
}

// The other games of the family call their teams red and blue, and keep their scores.
TEST_F(EventsTeams, OtherGamesTeamsAreRedAndBlueWithTheirScores)
{
    SyntheticDemo match;
    match.protocol = 71;
    match.gameName = "baseoa";
    match.baselines = 0;
    match.players = {{0, "Rex", 1}, {1, "Bo", 2}};
    // String 6 starts Red at 12 and string 7 Blue at 8.
    match.configStrings = {{21, "8000"}, {6, "12"}, {7, "8"}};
    QList<SyntheticSnapshot> snapshots(4);
    for (int i = 0; i < snapshots.size(); ++i) {
        snapshots[i].serverTime = 10000 + i * 500;
        snapshots[i].deltaBack = i == 0 ? 0 : 1;
        snapshots[i].entities = {{.number = 0}, {.number = 1}};
    }
    snapshots[1].entities.append(obituary(match, 100, 1, 0, 7));
    // Changes sent in the middle of the recording. The board has to tell the state after them, Red
    // at 13 and the round won, not the 12 the match began with.
    snapshots[2].commands = {"cs 6 \"13\"", "cs 22 \"1\""};
    createFile(demoDir() + "/cup/arena.dm_71", writeDemoSnapshots(match, snapshots));
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/arena.dm_71", 1));
    EXPECT_EQ(boardLines(board()),
              QStringList({"Red \u2014 score 13 \u2014 won the round 1 0 0 0 1", "  Rex 1 0 0 0 1",
                           "Blue \u2014 score 8 0 1 0 0 0", "  Bo 0 1 0 0 0"}));
    const QString told =
        events()->model()->index(0, DemoEventsModel::KillerColumn).data(Qt::ToolTipRole).toString();
    // The same kind of sentence as in the other game, with this game's team names and its own
    // reading of the means number 7.
    EXPECT_EQ(told, "Rex (Red) \u2014 Rocket splash \u2014 Bo (Blue)\nRex recorded this demo");
}

// Tallies of ten and more sort as numbers, not as text; the round's result as the game tells it.
TEST(ScoreboardModel, SortsTalliesAsNumbersAndTellsTheRound)
{
    // Declared ahead of the model that is given its address, so it is destroyed after it.
    demo::DemoEvents events;
    events.protocol = 84;
    // Number, name, team, kills and deaths lead each entry. The values 9 and 10 are crossed
    // between the first two players, so kills and deaths each put a number of two digits against
    // one of one digit. The last player has no name.
    events.players = {{0, "^1ten", 1, 10, 9, 0},
                      {1, "nine", 1, 9, 10, 0},
                      {2, "two", 1, 2, 0, 0},
                      {3, "", 2, 0, 3, 0}};
    ScoreboardModel model;
    QAbstractItemModelTester tester(&model);
    model.setWords({{"Name", "Kills", "Deaths", "Team kills", "Suicides", "Best spree"},
                    {"Axis", "Allies", "Red", "Blue", "Spectators", "client %1"},
                    "%1 recorded this demo",
                    "won the round",
                    "score %1"});
    model.setEvents(&events);
    const auto order = [&] {
        // Names beneath the first top line, the Axis; the Allies have a single player and nothing
        // to sort.
        QStringList names;
        const QModelIndex axis = model.index(0, 0);
        for (int row = 0; row < model.rowCount(axis); ++row)
            names << model.index(row, ScoreboardModel::NameColumn, axis).data().toString();
        return names;
    };
    model.sort(ScoreboardModel::KillsColumn, Qt::AscendingOrder);
    // As text the order would be 10, 2, 9, which puts "ten" first.
    EXPECT_EQ(order(), QStringList({"two", "nine", "ten"}));
    model.sort(ScoreboardModel::DeathsColumn, Qt::DescendingOrder);
    // As text 9 would come before 10, which puts "ten" ahead of "nine".
    EXPECT_EQ(order(), QStringList({"nine", "ten", "two"}));
    EXPECT_EQ(model.index(0, 0, model.index(1, 0)).data().toString(), "client 3");
    // A team's line carries no client number, so a view can tell it from a player's line.
    EXPECT_FALSE(model.index(1, 0).data(ScoreboardModel::ClientNumberRole).isValid());

    const struct
    {
        int protocol;
        // The winning team, then the two scores: 2 with no scores is a round won by the Allies,
        // and 0 is a round nobody has won.
        demo::RoundResult round;
        QString axis, allies;
    } rounds[] = {
        {84, {}, "Axis 21 19 0 0 0", "Allies 0 3 0 0 0"},
        {84, {2, {}}, "Axis 21 19 0 0 0", "Allies \u2014 won the round 0 3 0 0 0"},
        // This game keeps no scores; the other games do.
        {84, {0, {4, 5}}, "Axis 21 19 0 0 0", "Allies 0 3 0 0 0"},
        {68,
         {1, {7, 2}},
         "Red \u2014 score 7 \u2014 won the round 21 19 0 0 0",
         "Blue \u2014 score 2 0 3 0 0 0"},
    };
    for (const auto& round : rounds) {
        events.protocol = round.protocol;
        events.round = round.round;
        // The same object is changed in place, so it is handed over again for the board to be
        // built from the new values.
        model.setEvents(&events);
        // Keeps the lines that do not start with a blank, which are the teams, as players are
        // indented. The sums 21 and 19 are 10 + 9 + 2 kills and 9 + 10 + 0 deaths, and stay the
        // same whatever the round says.
        EXPECT_EQ(boardLines(&model).filter(QRegularExpression("^\\S")),
                  QStringList({round.axis, round.allies}));
    }
}

} // namespace
} // namespace krellix::test
