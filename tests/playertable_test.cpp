/*
 * Checks how a player table adds up demos into records of players, pages of one player and lists
 * of moments. The fixture fills a table with three small demos afresh for each of its tests, and a
 * bit array says which demos count, bit n standing for the demo set under number n. The tests ask
 * with joined names, with filters and with a demo removed. The last test uses no fixture: it
 * writes real recordings to a library index, reads them back into a table and compares the result
 * with sums it makes itself.
 */
#include "core/demo/colourcodes.h"
#include "core/demo/demodetails.h"
#include "core/demo/teams.h"
#include "core/library/pathdigest.h"
#include "core/players/playertable.h"
#include "core/store/libraryindex.h"
#include "tests/realrecordings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace krellix {
namespace {

using players::PlayerFigures;
using players::Tally;

// A line of a demo: the name as the game wrote it, its kills and deaths, what it killed with
// and whom (by the demo's line).
players::PlayerLine line(const char* name, int kills, int deaths, QList<players::KillCount> weapons,
                         QList<players::KillCount> victims, int teamKills = 0, int spree = 0)
{
    players::PlayerLine l;
    l.score.name = QString::fromUtf8(name);
    l.score.kills = kills;
    l.score.deaths = deaths;
    l.score.teamKills = teamKills;
    l.score.bestSpree = spree;
    // Derived, not given: 5 kills make a best multi-kill of 2, 1 kill makes 1 and none 0, which is
    // where the 2 and the 1 in the expected figures come from.
    l.bestMultiKill = kills > 1 ? 2 : kills;
    l.weapons = std::move(weapons);
    l.victims = std::move(victims);
    return l;
}

// Three demos: Blaze and Vortex on oasis in May, Blaze (written another way) and Zed on radar in
// June, and one of Zed alone. Blaze's multi-kill and spree, Zed's dynamite.
class PlayerTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        players::DemoFigures first;
        first.weapons = {"MP40", "Panzerfaust"};
        first.lines = {line("^1Blaze", 5, 2, {{0, 3}, {1, 2}}, {{1, 5}}, 1, 4),
                       line("^4Vortex", 2, 5, {{0, 2}}, {{0, 2}})};
        first.moments = {{players::MomentKind::MultiKill,
                          0,
                          3,
                          10'000,
                          12'000,
                          demo::ObjectiveAction::None,
                          0,
                          {},
                          {0, 1}},
                         {players::MomentKind::Spree,
                          0,
                          6,
                          10'000,
                          50'000,
                          demo::ObjectiveAction::None,
                          0,
                          {},
                          {0}}};
        table.setDemo(0, first, {"oasis", may, 5000, 600'000});

        players::DemoFigures second;
        // Weapon indices hold within one demo only: 0 is the Thompson here and the MP40 in the
        // first, so the table has to add up by name.
        second.weapons = {"Thompson"};
        second.lines = {line("BLAZE", 1, 1, {{0, 1}}, {{1, 1}}),
                        line("^2Zed", 1, 1, {{0, 1}}, {{0, 1}}, 0, 1)};
        second.moments = {{players::MomentKind::Objective,
                           1,
                           0,
                           30'000,
                           30'000,
                           demo::ObjectiveAction::Planted,
                           demo::AlliesTeam,
                           "the Gate",
                           {}}};
        table.setDemo(1, second, {"radar", june});

        players::DemoFigures third;
        third.lines = {line("Zed", 0, 0, {}, {})};
        table.setDemo(2, third, {"radar", june});
    }

    static const PlayerFigures* figuresOf(const QList<players::PlayerRecord>& records,
                                          const char* key)
    {
        for (const players::PlayerRecord& record : records)
            if (record.key == QLatin1String(key))
                return &record.figures;
        return nullptr;
    }

    players::PlayerTable table;
    const QDateTime may = QDateTime(QDate(2024, 5, 3), QTime(20, 0));
    const QDateTime june = QDateTime(QDate(2024, 6, 9), QTime(21, 0));
    const QBitArray every = QBitArray(3, true);
};

TEST_F(PlayerTableTest, AddsUpEachNameWithoutItsColoursAndItsCase)
{
    const QList<players::PlayerRecord> records = table.records(every, {});
    ASSERT_EQ(records.size(), 3);
    const players::PlayerRecord& blaze = records[0];
    EXPECT_EQ(blaze.key, "blaze");
    EXPECT_EQ(blaze.name, "Blaze") << "as in the first of two demos, each written its own way";
    // In order: demos, kills, deaths, team kills, suicides, best multi-kill, best spree. Blaze has
    // 5 + 1 kills and 2 + 1 deaths, while the last two are the larger of the demos' values, not
    // sums.
    EXPECT_EQ(blaze.figures, (PlayerFigures{2, 6, 3, 1, 0, 2, 4}));
    EXPECT_EQ(blaze.weapons, QList<Tally>({{"MP40", 3}, {"Panzerfaust", 2}, {"Thompson", 1}}));
    EXPECT_EQ(blaze.maps, QList<Tally>({{"oasis", 1}, {"radar", 1}}));
    EXPECT_EQ(blaze.victims, QList<Tally>({{"Vortex", 5}, {"Zed", 1}}));
    // Nothing in a line says who killed its player: Vortex's 2 and Zed's 1 come from the victims
    // in their own lines.
    EXPECT_EQ(blaze.killers, QList<Tally>({{"Vortex", 2}, {"Zed", 1}}));
    EXPECT_DOUBLE_EQ(blaze.figures.killsPerDeath(), 2.0);
    EXPECT_EQ(records[1].key, "vortex");
    EXPECT_EQ(records[2].key, "zed");
    EXPECT_EQ(records[2].figures.demos, 2);

    // The search's demos alone, and each list cut short.
    QBitArray june(3);
    june.setBit(1);
    june.setBit(2);
    const QList<players::PlayerRecord> narrowed = table.records(june, {}, 1);
    ASSERT_EQ(narrowed.size(), 2);
    EXPECT_EQ(narrowed[0].figures, (PlayerFigures{1, 1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(narrowed[0].weapons, QList<Tally>({{"Thompson", 1}}));
    EXPECT_EQ(figuresOf(narrowed, "vortex"), nullptr);

    // A demo read again replaces what it held; one gone counts no more.
    table.removeDemo(0);
    // Bit 0 is still set in the array, so Vortex is gone from the table itself and not just left
    // out; the other demos keep their numbers.
    EXPECT_EQ(figuresOf(table.records(every, {}), "vortex"), nullptr);
    EXPECT_EQ(figuresOf(table.records(every, {}), "blaze")->demos, 1);
}

TEST_F(PlayerTableTest, JoinedNamesAddUpAndComeApartAgain)
{
    players::NameJoins joins;
    ASSERT_TRUE(joins.join("zed", "blaze"));
    // Zed already leads to Blaze. The refusal leaves that join as it was, since the records below
    // still show Zed under Blaze.
    EXPECT_FALSE(joins.join("blaze", "zed")) << "a circle";
    const QList<players::PlayerRecord> joined = table.records(every, joins);
    ASSERT_EQ(joined.size(), 2);
    const players::PlayerRecord& blaze = joined[0];
    EXPECT_EQ(blaze.key, "blaze");
    EXPECT_EQ(blaze.joined, QStringList({"Zed"}));
    // Both in the second demo: it counts once; Zed's kill of Blaze is a kill of himself now.
    EXPECT_EQ(blaze.figures, (PlayerFigures{3, 7, 4, 1, 0, 2, 4}));
    // The 3 demos are the first, the shared second and Zed's third; the 7 kills are 5 + 1 + 1.
    // Blaze's kill of Zed and Zed's of Blaze are both kills of Blaze now, hence the 2.
    EXPECT_EQ(blaze.victims, QList<Tally>({{"Vortex", 5}, {"Blaze", 2}}));

    // A copy, so that joins keeps its one join and separating Zed below brings it back to none.
    players::NameJoins later = joins;
    ASSERT_TRUE(later.join("vortex", "zed")) << "joined to a name that is joined itself";
    // The answer follows the joins to their end: vortex to zed, zed to blaze.
    EXPECT_EQ(later.playerOf("vortex"), "blaze");
    EXPECT_EQ(table.records(every, later).size(), 1);

    joins.separate("zed");
    EXPECT_EQ(table.records(every, joins), table.records(every, {}));
}

TEST_F(PlayerTableTest, APlayersPageHasTheirMapsMonthsAndMoments)
{
    const std::optional<players::PlayerPage> page = table.page("BLAZE", every, {});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->record.figures.demos, 2);
    ASSERT_EQ(page->maps.size(), 2);
    EXPECT_EQ(page->maps[0].what, "oasis");
    EXPECT_EQ(page->maps[0].figures, (PlayerFigures{1, 5, 2, 1, 0, 2, 4}));
    ASSERT_EQ(page->months.size(), 2);
    EXPECT_EQ(page->months[0].what, "2024-05");
    EXPECT_EQ(page->months[1].what, "2024-06");
    EXPECT_EQ(page->months[1].figures, (PlayerFigures{1, 1, 1, 0, 0, 1, 0}));
    ASSERT_EQ(page->moments.size(), 2);
    EXPECT_EQ(page->moments[0].kind, players::MomentKind::MultiKill);
    EXPECT_EQ(page->moments[0].weapons, QStringList({"MP40", "Panzerfaust"}));
    EXPECT_EQ(page->moments[0].map, "oasis");
    EXPECT_EQ(page->moments[0].recordedAt, may);
    EXPECT_EQ(page->moments[0].demoStart, 5000);
    EXPECT_EQ(page->moments[0].demoLengthMs, 600'000);
    EXPECT_EQ(page->moments[1].kind, players::MomentKind::Spree);

    players::NameJoins joins;
    joins.join("zed", "blaze");
    const std::optional<players::PlayerPage> joined = table.page("zed", every, joins);
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->record.key, "blaze");
    EXPECT_EQ(joined->moments.size(), 3) << "Zed's dynamite is the joined player's";
    // June holds two demos of the joined player: the one Blaze and Zed share, counted once, and
    // Zed's own.
    EXPECT_EQ(joined->months[1].figures.demos, 2);
    EXPECT_FALSE(table.page("nobody", every, {}));
}

// A least size of 0 asks for no moments of that kind, not for all of them, and an empty list of
// players or weapons sets no limit.
players::MomentFilter asking(int multiKillsFrom, int spreesFrom, bool dynamite, bool objectives,
                             QStringList players = {}, QStringList weapons = {})
{
    players::MomentFilter filter;
    filter.multiKillsFrom = multiKillsFrom;
    filter.spreesFrom = spreesFrom;
    filter.dynamite = dynamite;
    filter.objectives = objectives;
    filter.players = std::move(players);
    filter.weapons = std::move(weapons);
    return filter;
}

TEST_F(PlayerTableTest, MomentsAcrossTheLibraryOfTheKindsAsked)
{
    // The multi-kill of 3 passes 3 and fails 4; the spree of 6 passes 5. Part of a name will do,
    // whatever the case of its letters: "laz" finds Blaze. The spree was made with the MP40 alone,
    // so "panzer" drops it, but the dynamite, which has no weapons, stays under a weapon filter.
    const struct
    {
        players::MomentFilter filter;
        QList<players::MomentKind> found;
    } cases[] = {
        {asking(0, 0, false, false), {}},
        {asking(3, 0, false, false), {players::MomentKind::MultiKill}},
        {asking(4, 0, false, false), {}},
        {asking(0, 5, false, false), {players::MomentKind::Spree}},
        {asking(0, 0, true, false), {players::MomentKind::Objective}},
        {asking(3, 5, false, true),
         {players::MomentKind::MultiKill, players::MomentKind::Spree,
          players::MomentKind::Objective}},
        {asking(3, 5, false, false, {"laz"}),
         {players::MomentKind::MultiKill, players::MomentKind::Spree}},
        {asking(3, 0, true, false, {"zed"}), {players::MomentKind::Objective}},
        {asking(3, 5, false, false, {}, {"panzer"}), {players::MomentKind::MultiKill}},
        {asking(3, 0, true, false, {}, {"mp40", "panzer"}),
         {players::MomentKind::MultiKill, players::MomentKind::Objective}},
    };
    for (const auto& c : cases) {
        QList<players::MomentKind> found;
        for (const players::LibraryMoment& moment :
             table.moments(every, c.filter, {}, players::MomentOrder::Newest, 10).moments)
            found.append(moment.kind);
        // The sort goes by the enumerators' values, so the lists in the cases have to be written
        // in that order too.
        std::sort(found.begin(), found.end()); // the kinds found, whatever their order
        EXPECT_EQ(found, c.found) << c.filter.players.join(u' ').toStdString() << " "
                                  << c.filter.weapons.join(u' ').toStdString();
    }
    QBitArray first(3);
    first.setBit(0);
    const auto newest = [&](const QBitArray& demos, const players::MomentFilter& filter) {
        return table.moments(demos, filter, {}, players::MomentOrder::Newest, 10).moments;
    };
    EXPECT_TRUE(newest(first, asking(0, 0, true, false)).isEmpty());
    const QList<players::LibraryMoment> dynamite = newest(every, asking(0, 0, true, false));
    ASSERT_EQ(dynamite.size(), 1);
    EXPECT_EQ(dynamite[0].demo, 1);
    EXPECT_EQ(dynamite[0].player, "Zed");
    EXPECT_EQ(dynamite[0].target, "the Gate");
    EXPECT_EQ(dynamite[0].team, demo::AlliesTeam);

    // The biggest first, or the newest; the first few of them, and how many there are.
    const auto kindsOf = [&](players::MomentOrder order, qsizetype most) {
        const players::MomentList list =
            table.moments(every, asking(3, 5, true, false), {}, order, most);
        QList<players::MomentKind> kinds;
        for (const players::LibraryMoment& moment : list.moments)
            kinds.append(moment.kind);
        return std::pair(kinds, list.total);
    };
    using Kind = players::MomentKind;
    // Sizes 6, 3 and 0 give this order. The cast keeps std::pair from deducing an int.
    EXPECT_EQ(
        kindsOf(players::MomentOrder::Biggest, 10),
        std::pair(QList<Kind>({Kind::Spree, Kind::MultiKill, Kind::Objective}), qsizetype(3)));
    EXPECT_EQ(kindsOf(players::MomentOrder::Newest, 10),
              std::pair(QList<Kind>({Kind::Objective, Kind::MultiKill, Kind::Spree}), qsizetype(3)))
        << "June's first, then May's by their times, the latest first";
    // The total is counted before the cut: one moment is handed over, yet 3 are reported.
    EXPECT_EQ(kindsOf(players::MomentOrder::Biggest, 1),
              std::pair(QList<Kind>({Kind::Spree}), qsizetype(3)));
}

// The real recordings, through the library index as the program reads them: each player's
// figures are the sums of their lines in the recordings' scoreboards, and their kills those
// the independent analyser lists by their name.
TEST(PlayerTableRecordings, FiguresAreTheSumsOfTheScoreboardsAndTheAnalysersKills)
{
    QTemporaryDir dir;
    QHash<QString, PlayerFigures> sums;
    QHash<QString, int> referenceKills;
    QFile referenceFile(realRecording("reference_kills.json"));
    ASSERT_TRUE(referenceFile.open(QIODevice::ReadOnly));
    const QJsonObject reference = QJsonDocument::fromJson(referenceFile.readAll()).object();
    int recordings = 0;
    {
        // This index goes out of scope before the folder is opened again below, so the table gets
        // what was written there, not what this object still holds.
        store::LibraryIndex index(dir.path());
        for (const char* name :
             {"oa_bots.dm_71", "etl_adlernest_part.dm_84", "etpro_supply_part.dm_84"}) {
            const QString path = realRecording(name);
            if (!QFileInfo::exists(path))
                continue;
            ++recordings;
            store::IndexedDemo demo;
            demo.digest = library::pathDigest(QFile::encodeName(path));
            demo.details = demo::readDemoDetails(QFile::encodeName(path));
            demo.events = demo::readDemoEvents(QFile::encodeName(path));
            ASSERT_TRUE(index.write(demo));
            QSet<QString> inDemo;
            for (const demo::ScoreLine& score : demo::scoreboard(demo.events)) {
                // A player the recording never named is known by their client, as the search
                // and the panel know them.
                const QString key = players::nameKey(demo::isNameless(score.name)
                                                         ? demo::clientName(score.clientNumber)
                                                         : score.name);
                PlayerFigures& sum = sums[key];
                // Two lines of one demo can come to the same key: the first adds 1, the next 0,
                // which needs the test ahead of the insert.
                sum.demos += int(!inDemo.contains(key));
                inDemo.insert(key);
                sum.kills += score.kills;
                sum.deaths += score.deaths;
                sum.teamKills += score.teamKills;
                sum.suicides += score.suicides;
                sum.bestSpree = std::max(sum.bestSpree, score.bestSpree);
            }
            for (const QJsonValue& kill : reference.value(QLatin1String(name)).toArray()) {
                const QJsonObject k = kill.toObject();
                // Kills without an attacking client, read as -1, and kills of oneself are left
                // out, being no one's kills or team kills below.
                const int attacker = k["attackerClientNumber"].toInt(-1);
                if (attacker < 0 || attacker == k["targetClientNumber"].toInt(-1))
                    continue;
                const QString killer = k["attackerCleanName"].toString();
                ++referenceKills[players::nameKey(killer.isEmpty() ? demo::clientName(attacker)
                                                                   : killer)];
            }
        }
    }
    // With no recordings the sums and the records would both be empty and agree, so at least two
    // have to be read.
    ASSERT_GE(recordings, 2);
    players::PlayerTable table;
    qint32 demo = 0;
    store::LibraryIndex(dir.path())
        .readSearchFacts([&](const QByteArray&, const store::DemoSearchFacts& facts) {
            EXPECT_TRUE(facts.indexed);
            // Demos are numbered as they are read, so afterwards demo is their count and
            // QBitArray(demo, true) selects them all.
            table.setDemo(demo++, facts.figures, {facts.map, facts.recordedAt});
        });
    const QList<players::PlayerRecord> records = table.records(QBitArray(demo, true), {});
    EXPECT_EQ(records.size(), sums.size());
    for (const players::PlayerRecord& record : records) {
        SCOPED_TRACE(record.name.toStdString());
        PlayerFigures expected = sums.value(record.key);
        // The scoreboard loop above gathers no multi-kills, so the value is taken from the record
        // and left uncompared.
        expected.bestMultiKill = record.figures.bestMultiKill;
        EXPECT_EQ(record.figures, expected);
        // The analyser's kills were counted with team kills among them, while the scoreboard keeps
        // them apart: 10 kills and 2 team kills have to match 12 in the list.
        EXPECT_EQ(record.figures.kills + record.figures.teamKills,
                  referenceKills.value(record.key));
    }
}

} // namespace
} // namespace krellix
