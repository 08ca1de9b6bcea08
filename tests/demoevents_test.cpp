#include "core/demo/demoevents.h"
#include "tests/demowriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <ostream>

namespace krellix {

void PrintTo(const demo::DemoEvent& event, std::ostream* os)
{
    *os << event.serverTime << " clock " << event.matchClock << " kind " << int(event.kind) << " "
        << event.killer << " " << event.killerName.toStdString() << " -> " << event.victim << " "
        << event.victimName.toStdString() << " means " << event.meansOfDeath << " "
        << event.means.toStdString() << (event.headshot ? " headshot" : "") << " text "
        << event.text.toStdString() << " objective " << int(event.objective) << " team "
        << event.team << " target " << event.target.toStdString() << " teams " << event.killerTeam
        << " " << event.victimTeam;
}

void PrintTo(const demo::PlayerTally& player, std::ostream* os)
{
    *os << player.clientNumber << " " << player.name.toStdString() << " team " << player.team << " "
        << player.kills << "/" << player.deaths << "/" << player.teamKills;
}

namespace {

constexpr int World = 1022; // the entity number of the world

// Two players of this game on either team, and a third with the first.
SyntheticDemo territoryMatch()
{
    // Axe and Cid share team 1 and Bob is alone on team 2, so the choice of killer and victim
    // decides between a kill and a team kill.
    SyntheticDemo demo;
    demo.baselines = 0;
    demo.players = {{0, "^1Axe", 1}, {1, "^4Bob", 2}, {2, "Cid", 1}};
    demo.timeLimit = "20";
    demo.configStrings = {{11, "8000"}}; // the level started at 8 s
    return demo;
}

SyntheticEntity player(int number, float x)
{
    return {.number = number, .x = x, .y = -x / 3, .z = 24};
}

// An obituary as the match's mod sends it: ETpro's, unless another match is given.
SyntheticEntity obituary(int number, int victim, int killer, int means,
                         const SyntheticDemo& match = territoryMatch())
{
    return krellix::obituary(match, number, victim, killer, means);
}

// Snapshots 50 ms apart from 10 s on, the players moving, with `extra` entities in each.
QList<SyntheticSnapshot> moving(int count, const QList<QList<SyntheticEntity>>& extra = {})
{
    // Snapshots past the end of `extra` hold just the three players, and lists in `extra` past
    // `count` are ignored.
    QList<SyntheticSnapshot> snapshots;
    for (int i = 0; i < count; ++i) {
        SyntheticSnapshot snapshot;
        snapshot.serverTime = 10000 + i * 50;
        // The first snapshot has nothing before it and stands alone (0); each later one is written
        // as changes to the one just before it (1).
        snapshot.deltaBack = i == 0 ? 0 : 1;
        // Axe moves by 2.5 and Bob by -1 per snapshot while Cid stands still, so changed and
        // unchanged entities are both present.
        snapshot.entities = {player(0, float(i) * 2.5f), player(1, float(-i)), player(2, 7)};
        if (i < extra.size())
            snapshot.entities += extra[i];
        // The engine's delta format sends entities by ascending number. A case that appends to a
        // finished snapshot must keep that order, as those below do with numbers 301 and 400.
        std::sort(snapshot.entities.begin(), snapshot.entities.end(),
                  [](const auto& a, const auto& b) { return a.number < b.number; });
        snapshots.append(snapshot);
    }
    return snapshots;
}

// A player's team in that match.
int territoryTeam(int client)
{
    return client == 0 || client == 2 ? 1 : client == 1 ? 2 : 0;
}

// A kill in that match, the teams as they started.
demo::DemoEvent killEvent(qint32 time, demo::DemoEventKind kind, int killer, QString killerName,
                          int victim, QString victimName, int means, QString meansName)
{
    demo::DemoEvent event;
    event.killerTeam = territoryTeam(killer);
    event.victimTeam = territoryTeam(victim);
    event.serverTime = time;
    event.matchClock = 20 * 60000 - (time - 8000);
    event.kind = kind;
    event.killer = killer;
    event.killerName = std::move(killerName);
    event.victim = victim;
    event.victimName = std::move(victimName);
    event.meansOfDeath = means;
    event.means = std::move(meansName);
    return event;
}

demo::DemoEvent chatEvent(qint32 time, demo::DemoEventKind kind, int sender, QString name,
                          QString text)
{
    demo::DemoEvent event;
    event.serverTime = time;
    event.matchClock = 20 * 60000 - (time - 8000);
    event.kind = kind;
    event.killer = sender;
    event.killerTeam = territoryTeam(sender);
    event.killerName = std::move(name);
    event.text = std::move(text);
    return event;
}

demo::DemoEvent announcementEvent(qint32 time, demo::ObjectiveAction action, int team,
                                  QString target, QString text)
{
    demo::DemoEvent event;
    event.serverTime = time;
    event.matchClock = 20 * 60000 - (time - 8000);
    event.kind = demo::DemoEventKind::Announcement;
    event.objective = action;
    event.team = team;
    event.target = std::move(target);
    event.text = std::move(text);
    return event;
}

// Owns a temporary directory with one file in it. Each write replaces the bytes of the one before,
// and the returned path is good for as long as the object lives. The name is fixed, so
// arenaCase(), with protocol 68, is also read from a file ending in dm_84.
class RecordingFile
{
public:
    QByteArray write(const QByteArray& bytes)
    {
        QFile file(dir_.filePath("demo.dm_84"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Bytes may still be buffered here; `file` closes on return, which flushes them before the
        // caller opens the path.
        return QFile::encodeName(file.fileName());
    }

private:
    QTemporaryDir dir_;
};

struct EventsCase
{
    const char* name;
    SyntheticDemo demo;
    QList<SyntheticSnapshot> snapshots;
    QList<SyntheticEntity> baselines;
    QList<demo::DemoEvent> events;
    QList<demo::PlayerTally> players;
};

void PrintTo(const EventsCase& c, std::ostream* os)
{
    *os << c.name;
}

EventsCase killCase()
{
    return {"Kill",
            territoryMatch(),
            moving(4, {{}, {obituary(300, 1, 0, 9)}}),
            {},
            {killEvent(10050, demo::DemoEventKind::Kill, 0, "^1Axe", 1, "^4Bob", 9, "MP40")},
            {{0, "^1Axe", 1, 1, 0, 0}, {1, "^4Bob", 2, 0, 1, 0}, {2, "Cid", 1, 0, 0, 0}}};
}

EventsCase teamKillCase()
{
    return {"TeamKill",
            territoryMatch(),
            moving(3, {{obituary(300, 2, 0, 26)}}),
            {},
            {killEvent(10000, demo::DemoEventKind::TeamKill, 0, "^1Axe", 2, "Cid", 26, "Dynamite")},
            {{0, "^1Axe", 1, 0, 0, 1}, {1, "^4Bob", 2, 0, 0, 0}, {2, "Cid", 1, 0, 1, 0}}};
}

EventsCase worldKillCase()
{
    return {"WorldKillAndSuicide",
            territoryMatch(),
            moving(3, {{obituary(300, 1, World, 36)}, {}, {obituary(301, 0, 0, 46)}}),
            {},
            {killEvent(10000, demo::DemoEventKind::Suicide, -1, "", 1, "^4Bob", 36, "Falling"),
             killEvent(10100, demo::DemoEventKind::Suicide, 0, "^1Axe", 0, "^1Axe", 46, "Satchel")},
            {{0, "^1Axe", 1, 0, 1, 0}, {1, "^4Bob", 2, 0, 1, 0}, {2, "Cid", 1, 0, 0, 0}}};
}

// The event entity lives in three snapshots; in between, another one comes and goes.
EventsCase threeSnapshotsCase()
{
    const SyntheticEntity first = obituary(300, 1, 0, 9);
    const SyntheticEntity second = obituary(301, 0, 1, 10);
    return {"OneEventInThreeSnapshots",
            territoryMatch(),
            moving(5, {{first}, {first, second}, {first}}),
            {},
            {killEvent(10000, demo::DemoEventKind::Kill, 0, "^1Axe", 1, "^4Bob", 9, "MP40"),
             killEvent(10050, demo::DemoEventKind::Kill, 1, "^4Bob", 0, "^1Axe", 10, "Thompson")},
            {{0, "^1Axe", 1, 1, 1, 0}, {1, "^4Bob", 2, 1, 1, 0}, {2, "Cid", 1, 0, 0, 0}}};
}

// An entity removed and sent again starts from its baseline: a second kill in the same slot
// counts, and a player that comes back is read from the baseline's fields.
EventsCase removedAndAddedCase()
{
    QList<SyntheticSnapshot> snapshots =
        moving(5, {{obituary(300, 1, 0, 9)}, {}, {obituary(300, 1, 0, 9)}});
    snapshots[1].entities.removeAt(2); // Cid out of view, then back
    SyntheticEntity waiting = obituary(400, 2, 1, 7);
    snapshots[4].entities.append(waiting); // new, the same as its baseline
    return {"RemovedAndAddedAgain",
            territoryMatch(),
            snapshots,
            {waiting},
            {killEvent(10000, demo::DemoEventKind::Kill, 0, "^1Axe", 1, "^4Bob", 9, "MP40"),
             killEvent(10100, demo::DemoEventKind::Kill, 0, "^1Axe", 1, "^4Bob", 9, "MP40"),
             killEvent(10200, demo::DemoEventKind::Kill, 1, "^4Bob", 2, "Cid", 7, "Luger")},
            {{0, "^1Axe", 1, 2, 0, 0}, {1, "^4Bob", 2, 1, 2, 0}, {2, "Cid", 1, 0, 1, 0}}};
}

// Chat and team chat as this game sends them; a command sent again counts once.
EventsCase chatCase()
{
    QList<SyntheticSnapshot> snapshots = moving(3);
    snapshots[1].commands = {"chat \"^1Axe^7: ^2gg: well ^3played\" 0 0",
                             "tchat \"[lof](^4Bob^7) (Axis Barracks): ^5cover me\" 1 1",
                             "print \"not a chat\""};
    snapshots[2].resendCommands = true;
    return {"ChatLines",
            territoryMatch(),
            snapshots,
            {},
            {chatEvent(10050, demo::DemoEventKind::Chat, 0, "^1Axe", "^2gg: well ^3played"),
             chatEvent(10050, demo::DemoEventKind::TeamChat, 1, "^4Bob", "^5cover me")},
            {{0, "^1Axe", 1, 0, 0, 0}, {1, "^4Bob", 2, 0, 0, 0}, {2, "Cid", 1, 0, 0, 0}}};
}

// The game's popup messages about objectives, each once however many snapshots show it, and
// the maps' prints that say what happened; a player joining a team and other prints are no
// announcement.
EventsCase announcementsCase(const QByteArray& gameName)
{
    SyntheticDemo demo = territoryMatch();
    demo.gameName = gameName;
    demo.configStrings += {{769, "the Depot Gate"}, {912, "the Gold"}};
    constexpr int Dynamite = 0, Objective = 5, Team = 7;
    const SyntheticEntity planted = popupMessage(demo, 400, Dynamite, 0, 0, 2);
    QList<SyntheticSnapshot> snapshots =
        moving(5, {{},
                   {planted, popupMessage(demo, 401, Team, 1, 2, 0)},
                   {planted},
                   {popupMessage(demo, 402, Objective, 1, 1, 0, 0)},
                   {popupMessage(demo, 403, Dynamite, 1, 0, 1)}});
    // A print that names a player tells who did it.
    demo::DemoEvent stolenByCid = announcementEvent(10200, demo::ObjectiveAction::Taken, 0, "",
                                                    "^7Cid has stolen the documents!");
    stolenByCid.killer = 2;
    stolenByCid.killerName = "Cid";
    snapshots[4].commands = {"cp \"^7Cid has stolen the documents!\n\""};
    snapshots[2].commands = {"cpm \"^1Allies have destroyed the Truck!\"",
                             "cp \"Prepare to fight!\"", "print \"the truck was destroyed\""};
    return {gameName == "legacy" ? "LegacyAnnouncements" : "Announcements",
            demo,
            snapshots,
            {},
            {announcementEvent(10050, demo::ObjectiveAction::Planted, 2, "Depot Gate",
                               "Planted at the Depot Gate."),
             announcementEvent(10100, demo::ObjectiveAction::Destroyed, 2, "",
                               "^1Allies have destroyed the Truck!"),
             announcementEvent(10150, demo::ObjectiveAction::Taken, 1, "Gold",
                               "Axis have stolen the Gold!"),
             stolenByCid,
             announcementEvent(10200, demo::ObjectiveAction::Defused, 1, "Depot Gate",
                               "Defused at the Depot Gate.")},
            {{0, "^1Axe", 1, 0, 0, 0}, {1, "^4Bob", 2, 0, 0, 0}, {2, "Cid", 1, 0, 0, 0}}};
}

// A restart moves the level's start; a player's new name and team come by command too.
EventsCase restartCase()
{
    QList<SyntheticSnapshot> snapshots = moving(4, {{}, {}, {obituary(300, 0, 2, 9)}});
    snapshots[1].commands = {"map_restart", "cs 11 \"10050\"", "cs 691 \"n\\Cy\\t\\2\\c\\1\""};
    demo::DemoEvent kill =
        killEvent(10100, demo::DemoEventKind::Kill, 2, "Cy", 0, "^1Axe", 9, "MP40");
    kill.matchClock = 20 * 60000 - 50;
    kill.killerTeam = 2; // by then
    return {"RestartMovesTheLevelStart",
            territoryMatch(),
            snapshots,
            {},
            {kill},
            {{0, "^1Axe", 1, 0, 1, 0}, {1, "^4Bob", 2, 0, 0, 0}, {2, "Cy", 2, 1, 0, 0}}};
}

// The ET: Legacy mod numbers its obituary and means apart, and marks a head shot.
EventsCase legacyCase()
{
    SyntheticDemo demo = territoryMatch();
    demo.gameName = "legacy";
    SyntheticEntity headshot = obituary(300, 1, 0, 64, demo);
    headshot.loopSound = 1;
    headshot.weapon = 53;
    demo::DemoEvent kill =
        killEvent(10000, demo::DemoEventKind::Kill, 0, "^1Axe", 1, "^4Bob", 64, "Bazooka");
    kill.headshot = true;
    return {
        "LegacyHeadshot",
        demo,
        moving(2, {{headshot, obituary(301, 2, 1, 9, demo)}}),
        {},
        {kill, killEvent(10000, demo::DemoEventKind::Kill, 1, "^4Bob", 2, "Cid", 9, "Thompson")},
        {{0, "^1Axe", 1, 1, 0, 0}, {1, "^4Bob", 2, 1, 1, 0}, {2, "Cid", 1, 0, 1, 0}}};
}

// The mods built on the game's own code send the obituary in the fields its source names.
EventsCase gameCodeModCase()
{
    SyntheticDemo demo = territoryMatch();
    demo.gameName = "etmain";
    return {"ModsOfTheGamesOwnCode",
            demo,
            moving(2, {{}, {obituary(300, 1, 0, 12, demo)}}),
            {},
            {killEvent(10050, demo::DemoEventKind::Kill, 0, "^1Axe", 1, "^4Bob", 12, "Garand")},
            {{0, "^1Axe", 1, 1, 0, 0}, {1, "^4Bob", 2, 0, 1, 0}, {2, "Cid", 1, 0, 0, 0}}};
}

// The other games of the engine family: their own field tables, numbers and chat form.
EventsCase arenaCase()
{
    SyntheticDemo demo = territoryMatch();
    demo.protocol = 68;
    demo.gameName = "baseq3";
    demo.players = {{0, "Axe", 0}, {1, "Bob", 0}};
    demo.configStrings = {{21, "8000"}};
    QList<SyntheticSnapshot> snapshots = moving(3, {{}, {obituary(300, 1, 0, 7, demo)}, {}});
    for (SyntheticSnapshot& snapshot : snapshots)
        snapshot.entities.removeIf([](const SyntheticEntity& e) { return e.number == 2; });
    snapshots[2].commands = {"chat \"Bob^7\x19: ^2nice\""};
    // A free-for-all: nobody in a team.
    demo::DemoEvent kill =
        killEvent(10050, demo::DemoEventKind::Kill, 0, "Axe", 1, "Bob", 7, "Rocket splash");
    kill.killerTeam = kill.victimTeam = 0;
    demo::DemoEvent chat = chatEvent(10100, demo::DemoEventKind::Chat, 1, "Bob", "^2nice");
    chat.killerTeam = 0;
    return {"OtherGamesOfTheFamily",
            demo,
            snapshots,
            {},
            {kill, chat},
            {{0, "Axe", 0, 1, 0, 0}, {1, "Bob", 0, 0, 1, 0}}};
}

// A snapshot may change an older one than the last, or nothing; one that names a frame no
// longer kept is dropped, as the engine drops it.
EventsCase olderFramesCase()
{
    const SyntheticEntity kill = obituary(300, 1, 0, 9);
    QList<SyntheticSnapshot> snapshots = moving(41, {{}, {}, {kill}, {kill}});
    snapshots[3].deltaBack = 2; // from the second: the kill sent anew, still the same one
    snapshots[5].deltaBack = 0;
    snapshots[39].deltaBack = 38; // from the second, long gone
    snapshots[39].entities.append(obituary(301, 0, 1, 9));
    snapshots[40].deltaBack = 0;
    return {"OlderFrames",
            territoryMatch(),
            snapshots,
            {},
            {killEvent(10100, demo::DemoEventKind::Kill, 0, "^1Axe", 1, "^4Bob", 9, "MP40")},
            {{0, "^1Axe", 1, 1, 0, 0}, {1, "^4Bob", 2, 0, 1, 0}, {2, "Cid", 1, 0, 0, 0}}};
}

class ReadDemoEventsTable : public ::testing::TestWithParam<EventsCase>
{
};

TEST_P(ReadDemoEventsTable, FindsTheEvents)
{
    const EventsCase& c = GetParam();
    RecordingFile file;
    const demo::DemoEvents read =
        demo::readDemoEvents(file.write(writeDemoSnapshots(c.demo, c.snapshots, c.baselines)));
    EXPECT_EQ(read.error, demo::DemoEventsError::None);
    EXPECT_EQ(read.protocol, c.demo.protocol);
    EXPECT_EQ(read.gameName, QString::fromUtf8(c.demo.gameName));
    EXPECT_EQ(read.firstServerTime, c.snapshots.first().serverTime);
    EXPECT_EQ(read.lastServerTime, c.snapshots.last().serverTime);
    EXPECT_EQ(read.events, c.events);
    EXPECT_EQ(read.players, c.players);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadDemoEventsTable,
                         ::testing::Values(killCase(), teamKillCase(), worldKillCase(),
                                           threeSnapshotsCase(), removedAndAddedCase(), chatCase(),
                                           restartCase(), legacyCase(), gameCodeModCase(),
                                           arenaCase(), olderFramesCase(),
                                           announcementsCase("etpro"), announcementsCase("legacy")),
                         [](const auto& info) { return std::string(info.param.name); });

// What the config strings tell of the round: this game's winner once the round is over, the
// other games' team scores as they stand and the winner they make at the intermission.
TEST(ReadDemoEvents, TellsTheRoundsResult)
{
    const struct
    {
        const char* name;
        int protocol;
        QList<std::pair<int, QByteArray>> gameState; // at the recording's start
        QList<QByteArray> commands;                  // during it
        demo::RoundResult round;
    } cases[] = {
        {"ScriptsWinnerWhileThePlayGoesOn", 84, {{14, "\\winner\\1"}}, {}, {0, {}}},
        {"DefendersHeldAtTheTimeLimit",
         84,
         {{14, "\\winner\\0"}, {21, "\\gamestate\\0"}},
         {"cs 21 \"\\gamestate\\3\""},
         {1, {}}},
        {"ObjectiveReachedThenRoundOver",
         83,
         {{14, "\\winner\\0"}},
         {"cs 14 \"w\\1\"", "cs 21 \"gamestate\\3\""},
         {2, {}}},
        {"NoWinnerNamed", 84, {{14, "winner\\-1"}, {21, "gamestate\\3"}}, {}, {0, {}}},
        {"TeamScoresAsTheyStand", 68, {{6, "12"}, {7, "8"}}, {}, {0, {12, 8}}},
        {"TheHigherScoreWinsAtTheIntermission",
         71,
         {{6, "12"}, {7, "8"}},
         {"cs 7 \"15\"", "cs 22 \"1\""},
         {2, {12, 15}}},
        {"AScoreLeftOut", 71, {{6, "-9999"}, {7, "3"}, {22, "1"}}, {}, {0, {std::nullopt, 3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticDemo demo = territoryMatch();
        demo.protocol = c.protocol;
        if (c.protocol < 83) {
            demo.gameName = "baseq3";
            demo.configStrings = {{21, "8000"}};
        }
        demo.configStrings += c.gameState;
        QList<SyntheticSnapshot> snapshots = moving(3);
        snapshots[1].commands = c.commands;
        RecordingFile file;
        const demo::DemoEvents read =
            demo::readDemoEvents(file.write(writeDemoSnapshots(demo, snapshots)));
        ASSERT_EQ(read.error, demo::DemoEventsError::None);
        EXPECT_EQ(read.round.winner, c.round.winner);
        EXPECT_EQ(read.round.scores, c.round.scores);
    }
}

// A recording with a kill in every fifth snapshot.
QByteArray killsEveryFifth(int snapshots)
{
    QList<QList<SyntheticEntity>> extra;
    // Snapshot 0 puts a kill of Axe by Bob in slot 300, snapshot 5 one of Bob by Axe in slot 305,
    // snapshot 10 uses 303. Each lasts one snapshot, so 60 snapshots give 12 kills.
    for (int i = 0; i < snapshots; ++i)
        extra.append(i % 5 == 0 ? QList{obituary(300 + i % 7, i % 2, 1 - i % 2, 9)}
                                : QList<SyntheticEntity>());
    return writeDemoSnapshots(territoryMatch(), moving(snapshots, extra));
}

// Cut anywhere, as a game that stops while recording leaves a file: never damage, every
// event of the whole records before the cut, and where the reading stopped.
TEST(ReadDemoEvents, CutAnywhere)
{
    const QByteArray whole = killsEveryFifth(60);
    RecordingFile file;
    const demo::DemoEvents full = demo::readDemoEvents(file.write(whole));
    ASSERT_EQ(full.error, demo::DemoEventsError::None);
    ASSERT_FALSE(full.cutOff);
    ASSERT_EQ(full.events.size(), 12);
    EXPECT_EQ(full.readTo, whole.size() - 8); // up to the end marker
    for (qsizetype length = 0; length < whole.size(); length += 7) {
        SCOPED_TRACE(length);
        const demo::DemoEvents cut = demo::readDemoEvents(file.write(whole.left(length)));
        if (!cut.known())
            continue;
        EXPECT_EQ(cut.error, demo::DemoEventsError::None);
        EXPECT_TRUE(cut.cutOff);
        EXPECT_LE(cut.readTo, length);
        EXPECT_GT(cut.readTo, length - 8 - 32768);
        EXPECT_EQ(full.events.mid(0, cut.events.size()), cut.events);
        // The records after the last whole one are all that is missing.
        const demo::DemoEvents upToIt = demo::readDemoEvents(file.write(whole.left(cut.readTo)));
        EXPECT_EQ(upToIt.events, cut.events);
    }
}

// A snapshot whose base the client no longer holds is read past and dropped, as the game's
// client drops it, and so is every change of it, until a whole snapshot comes again; the
// reading goes on.
TEST(ReadDemoEvents, SkipsSnapshotsTheClientCannotRebuild)
{
    QList<SyntheticSnapshot> snapshots = moving(40);
    snapshots[35].deltaBack = 33; // older than the frames the client keeps
    snapshots[35].entities.append(obituary(300, 1, 0, 9));
    snapshots[36].entities.append(obituary(301, 0, 1, 10)); // a change of the dropped one
    snapshots[37].deltaBack = 0;
    snapshots[37].entities.append(obituary(302, 1, 2, 11));
    RecordingFile file;
    const demo::DemoEvents read =
        demo::readDemoEvents(file.write(writeDemoSnapshots(territoryMatch(), snapshots)));
    EXPECT_EQ(read.error, demo::DemoEventsError::None);
    EXPECT_EQ(read.lastServerTime, snapshots.last().serverTime);
    EXPECT_EQ(read.events, QList{killEvent(snapshots[37].serverTime, demo::DemoEventKind::Kill, 2,
                                           "Cid", 1, "^4Bob", 11, "Sten")});
}

// The match clock of a kill where the recording's numbers lie at the ends of their range: a time
// limit past the longest clock (counted as that), none, and a level that started as far from
// the kill as the numbers allow. Its sums stay in range, as the sanitizer build checks.
TEST(ReadDemoEvents, MatchClockOfNumbersAtTheEnds)
{
    constexpr qint32 Lowest = std::numeric_limits<qint32>::min();
    constexpr qint32 Highest = std::numeric_limits<qint32>::max();
    const struct
    {
        const char* timeLimit;
        qint32 levelStart;
        qint32 firstServerTime;
        qint32 clock; // of the kill, in the second snapshot
    } cases[] = {
        {"1e300", 8000, 10000, Highest - 2050},
        {"inf", 8000, 10000, Highest - 2050},
        {"nan", 8000, 10000, -1},
        {"-20", 8000, 10000, -1},
        {"20", Lowest, Highest - 100, 0},
        {"20", Highest, Lowest, 20 * 60000},
    };
    RecordingFile file;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeLimit + std::string(" from ") + std::to_string(c.levelStart));
        SyntheticDemo demo = territoryMatch();
        demo.timeLimit = c.timeLimit;
        demo.configStrings = {{11, QByteArray::number(c.levelStart)}};
        QList<SyntheticSnapshot> snapshots = moving(3, {{}, {obituary(300, 1, 0, 9)}});
        for (int i = 0; i < int(snapshots.size()); ++i)
            snapshots[i].serverTime = c.firstServerTime + 50 * i;
        const demo::DemoEvents read =
            demo::readDemoEvents(file.write(writeDemoSnapshots(demo, snapshots)));
        ASSERT_EQ(read.events.size(), 1);
        EXPECT_EQ(read.events[0].matchClock, c.clock);
    }
}

// A record that cannot be parsed ends the reading there: what came before stays.
TEST(ReadDemoEvents, DamagedRecordKeepsWhatCameBefore)
{
    QByteArray bytes = killsEveryFifth(20);
    bytes.chop(8); // the end marker
    const qsizetype damageAt = bytes.size();
    bytes += QByteArray::fromHex("15000000"
                                 "03000000"
                                 "ffffff"); // too short for any message
    bytes += writeSnapshotRecord(territoryMatch(), 90000, 22);
    RecordingFile file;
    const demo::DemoEvents whole = demo::readDemoEvents(file.write(killsEveryFifth(20)));
    const demo::DemoEvents read = demo::readDemoEvents(file.write(bytes));
    EXPECT_EQ(read.error, demo::DemoEventsError::Damaged);
    EXPECT_FALSE(read.cutOff);
    EXPECT_EQ(read.readTo, damageAt);
    EXPECT_EQ(read.events, whole.events);
    EXPECT_EQ(read.lastServerTime, whole.lastServerTime);
}

// Bytes changed at random: whatever comes out, the reader ends and says so.
TEST(ReadDemoEvents, DamagedBytes)
{
    const QByteArray whole = killsEveryFifth(60);
    RecordingFile file;
    QRandomGenerator random(23);
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = whole;
        for (int i = 0; i < 1 + round % 5; ++i)
            damaged[random.bounded(qsizetype(60), damaged.size())] = char(random.bounded(256));
        const demo::DemoEvents read = demo::readDemoEvents(file.write(damaged));
        EXPECT_LE(read.events.size(), 200) << round;
    }
}

// Written by the same writer as a good recording, so that the protocol number is what must get it
// refused.
QByteArray unknownProtocol()
{
    SyntheticDemo demo;
    demo.protocol = 90;
    return writeDemo(demo);
}

TEST(ReadDemoEvents, NotARecording)
{
    RecordingFile file;
    for (const QByteArray& bytes :
         {QByteArray(), QByteArray("hello, world"), QByteArray(64, '\xff'), unknownProtocol()}) {
        const demo::DemoEvents read = demo::readDemoEvents(file.write(bytes));
        EXPECT_EQ(read.error, demo::DemoEventsError::NotARecording);
        EXPECT_TRUE(read.events.isEmpty());
    }
    EXPECT_EQ(demo::readDemoEvents("/nonexistent/demo.dm_84").error,
              demo::DemoEventsError::NotARecording);
}

TEST(ReadDemoEvents, StopsWhenAsked)
{
    RecordingFile file;
    const QByteArray path = file.write(killsEveryFifth(300));
    std::stop_source stop;
    stop.request_stop();
    const demo::DemoEvents read = demo::readDemoEvents(path, stop.get_token());
    EXPECT_EQ(read.error, demo::DemoEventsError::Cancelled);
    EXPECT_LT(read.events.size(), 60);
}

} // namespace
} // namespace krellix
