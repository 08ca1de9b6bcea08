/*
 * Checks how a demo's events become figures for each player and a list of moments, and how those
 * figures come back after being packed into bytes. A small match made by hand gives numbers that
 * can be counted by eye, and the packing test raises some of them to reach larger values. Real
 * recordings then go the whole way: events are read, turned into figures, compared with a
 * reference kill list, packed and unpacked. Unpacking needs the weapon names and the score lines
 * besides the bytes, and scoresOf() supplies the latter.
 */
#include "core/demo/colourcodes.h"
#include "core/demo/demodetails.h"
#include "core/store/playerfacts.h"
#include "tests/realrecordings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace krellix {
namespace {

using players::KillCount;

// Killer and victim are client numbers; a killer of -1 means that no player did it, as in the fall
// in smallMatch().
demo::DemoEvent kill(qint32 time, demo::DemoEventKind kind, int killer, int victim,
                     const char* weapon)
{
    demo::DemoEvent event;
    event.serverTime = time;
    event.kind = kind;
    event.killer = killer;
    event.victim = victim;
    event.means = QString::fromUtf8(weapon);
    return event;
}

// Blaze (Axis) kills Vortex twice and Kestrel once within three seconds, with two weapons;
// Vortex kills his team mate Kestrel, Kestrel falls, Vortex knifes Blaze; Blaze plants
// dynamite.
demo::DemoEvents smallMatch()
{
    using Kind = demo::DemoEventKind;
    demo::DemoEvents events;
    events.error = demo::DemoEventsError::None;
    events.events = {
        kill(1000, Kind::Kill, 0, 1, "MP40"),        kill(2000, Kind::Kill, 0, 2, "MP40"),
        kill(4500, Kind::Kill, 0, 1, "Panzerfaust"), kill(5000, Kind::TeamKill, 1, 2, "Thompson"),
        kill(6000, Kind::Suicide, -1, 2, "Falling"), kill(7000, Kind::Kill, 1, 0, "Knife")};
    demo::DemoEvent planted;
    planted.kind = Kind::Announcement;
    planted.serverTime = 9000;
    planted.objective = demo::ObjectiveAction::Planted;
    planted.team = demo::AxisTeam;
    // The planter goes into the killer field, which is how the dynamite moment finds its player's
    // line.
    planted.killer = 0;
    planted.target = QStringLiteral("the Main Gate");
    events.events.append(planted);
    // The numbers must agree with the events above: Vortex's 1, 2, 1 are his knife kill, his two
    // deaths and his team kill. Kestrel's suicide is not given here although the test expects one,
    // so it has to be counted from the events.
    events.players = {{0, QStringLiteral("^1Blaze"), demo::AxisTeam, 3, 1, 0},
                      {1, QStringLiteral("^4Vortex"), demo::AlliesTeam, 1, 2, 1},
                      {2, QStringLiteral("Kestrel"), demo::AlliesTeam, 0, 3, 0}};
    return events;
}

TEST(DemoFigures, CountEachPlayersKillsByWeaponAndByVictimAndTheMoments)
{
    const players::DemoFigures figures = players::demoFiguresOf(smallMatch());
    // Weapons stand in the order of their first use, and the counts below refer to them by index.
    // Thompson and Falling have a place although they bring nobody a kill, which makes Knife
    // number 4.
    EXPECT_EQ(figures.weapons,
              QStringList({"MP40", "Panzerfaust", "Thompson", "Falling", "Knife"}));
    ASSERT_EQ(figures.lines.size(), 3);
    const players::PlayerLine& blaze = figures.lines[0];
    EXPECT_EQ(blaze.score.kills, 3);
    // The kills at 1000, 2000 and 4500 all come before Blaze's own death at 7000, hence a spree of
    // 3.
    EXPECT_EQ(blaze.score.bestSpree, 3);
    EXPECT_EQ(blaze.bestMultiKill, 3);
    // Each pair is an index and a count: two kills with weapon 0, the MP40, and one with weapon 1.
    // For the victims the index is that of a player's line, so {1, 2} is Vortex killed twice.
    EXPECT_EQ(blaze.weapons, QList<KillCount>({{0, 2}, {1, 1}}));
    EXPECT_EQ(blaze.victims, QList<KillCount>({{1, 2}, {2, 1}}));
    const players::PlayerLine& vortex = figures.lines[1];
    EXPECT_EQ(vortex.score.teamKills, 1);
    // A team mate killed is no kill: neither a weapon's nor a victim's.
    EXPECT_EQ(vortex.weapons, QList<KillCount>({{4, 1}}));
    EXPECT_EQ(vortex.victims, QList<KillCount>({{0, 1}}));
    EXPECT_EQ(figures.lines[2].score.suicides, 1);
    EXPECT_TRUE(figures.lines[2].victims.isEmpty());

    // Vortex's single knife kill makes no moment, nor do the team kill and the fall.
    ASSERT_EQ(figures.moments.size(), 2);
    const players::Moment& multiKill = figures.moments[0];
    EXPECT_EQ(multiKill.kind, players::MomentKind::MultiKill);
    EXPECT_EQ(multiKill.line, 0);
    EXPECT_EQ(multiKill.kills, 3);
    // Start and end are the times of the first and the last kill, with no margin: 3500 ms for the
    // three.
    EXPECT_EQ(multiKill.startServerTime, 1000);
    EXPECT_EQ(multiKill.endServerTime, 4500);
    EXPECT_EQ(multiKill.weapons, QList<int>({0, 1}));
    const players::Moment& dynamite = figures.moments[1];
    EXPECT_EQ(dynamite.kind, players::MomentKind::Objective);
    EXPECT_EQ(dynamite.objective, demo::ObjectiveAction::Planted);
    EXPECT_EQ(dynamite.line, 0);
    EXPECT_EQ(dynamite.team, demo::AxisTeam);
    EXPECT_EQ(dynamite.target, "the Main Gate");
}

// Gives the score lines that unpackFigures() wants beside the bytes. With the three counters set
// to zero, a round trip succeeds only if the packed bytes bring them back. The order must stay
// that of the figures, since victims refer to lines by index.
QList<demo::ScoreLine> scoresOf(const players::DemoFigures& figures)
{
    QList<demo::ScoreLine> scores;
    for (const players::PlayerLine& line : figures.lines) {
        demo::ScoreLine score = line.score;
        score.teamKills = score.suicides = score.bestSpree = 0; // what the player table lacks
        scores.append(score);
    }
    return scores;
}

TEST(PackedFigures, GiveBackWhatWasPackedAndRefuseDamage)
{
    players::DemoFigures figures = players::demoFiguresOf(smallMatch());
    // Numbers past what four bits hold: a long match's.
    figures.lines[0].score.suicides = 15;
    // Together with the 15 above and the 16 below, both sides of the four-bit limit are packed: 15
    // is the largest value that fits, 16 the first that does not. 300 is also too large for one
    // byte.
    figures.lines[0].score.teamKills = 40;
    figures.lines[0].weapons[0].kills = 300;
    figures.lines[0].victims[1].kills = 16;
    const QByteArray packed = store::packFigures(figures);
    // Unpacking gives an optional, and an empty one equals no figures, so a refusal fails here
    // too.
    EXPECT_EQ(store::unpackFigures(packed, figures.weapons, scoresOf(figures)), figures);
    // Figures without players are valid: they come back as empty figures and not as a refusal.
    EXPECT_EQ(store::unpackFigures(store::packFigures({}), {}, {}), players::DemoFigures());

    // Every cut short, a byte more, and figures of other players or weapons: none.
    for (qsizetype size = 0; size < packed.size(); ++size)
        EXPECT_FALSE(store::unpackFigures(packed.first(size), figures.weapons, scoresOf(figures)))
            << size;
    // The bytes must be used up exactly, so even a trailing zero byte is refused. Taking away the
    // first player or weapon leaves two of three lines, or four of five names, which no longer fit
    // what was packed.
    EXPECT_FALSE(store::unpackFigures(packed + '\0', figures.weapons, scoresOf(figures)));
    EXPECT_FALSE(store::unpackFigures(packed, figures.weapons, scoresOf(figures).mid(1)));
    EXPECT_FALSE(store::unpackFigures(packed, figures.weapons.mid(1), scoresOf(figures)));
}

// The parameter is a recording's file name, which is also its key in the reference kill list.
class RecordingFigures : public ::testing::TestWithParam<const char*>
{
};

// The figures of each real recording agree with the independent analyser's kill list: each
// player's kills and team kills are the kills it lists by them, their deaths those of them,
// and where every kill is of an opponent (a game without teams) each pair's kills match.
TEST_P(RecordingFigures, AgreeWithTheIndependentAnalysersKills)
{
    const QString path = realRecording(GetParam());
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << missingRecordingReason(GetParam());
    // A missing recording skips the test, but once it is there the reference list is required and
    // its absence is a failure.
    QFile referenceFile(realRecording("reference_kills.json"));
    ASSERT_TRUE(referenceFile.open(QIODevice::ReadOnly));
    const QJsonArray reference =
        QJsonDocument::fromJson(referenceFile.readAll()).object().value(GetParam()).toArray();
    // Broken JSON or an unknown key gives an empty array, which is caught here before it is taken
    // for a match without kills.
    ASSERT_FALSE(reference.isEmpty());

    const demo::DemoEvents events = demo::readDemoEvents(QFile::encodeName(path));
    const players::DemoFigures figures = players::demoFiguresOf(events);
    QHash<int, int> killsBy, deathsOf, suicidesOf;
    QHash<std::pair<int, int>, int> pairs;
    for (const QJsonValue& value : reference) {
        const QJsonObject k = value.toObject();
        // A null attacker is turned into -1 by hand because toInt() would give 0, which is a real
        // client number.
        const int killer =
            k["attackerClientNumber"].isNull() ? -1 : k["attackerClientNumber"].toInt();
        const int victim = k["targetClientNumber"].toInt();
        ++deathsOf[victim];
        // A death by nobody's hand or by one's own counts as a death and a suicide. It must not go
        // on to the kills or pairs, where it would credit a killer.
        if (killer < 0 || killer == victim) {
            ++suicidesOf[victim];
            continue;
        }
        ++killsBy[killer];
        ++pairs[{killer, victim}];
    }
    bool anyTeamKill = false;
    for (const players::PlayerLine& line : figures.lines) {
        const int client = line.score.clientNumber;
        SCOPED_TRACE(demo::colourless(line.score.name).toStdString());
        // The reference does not tell team kills apart, so both kinds are added up. A client
        // without an entry gives 0 from value(), which suits a player who killed nobody.
        EXPECT_EQ(line.score.kills + line.score.teamKills, killsBy.value(client));
        EXPECT_EQ(line.score.deaths, deathsOf.value(client));
        EXPECT_EQ(line.score.suicides, suicidesOf.value(client));
        int byWeapon = 0, byVictim = 0;
        for (const KillCount& weapon : line.weapons)
            byWeapon += weapon.kills;
        for (const KillCount& victim : line.victims)
            byVictim += victim.kills;
        // Team kills belong to neither list, so each has to add up to the kills alone.
        EXPECT_EQ(byWeapon, line.score.kills);
        EXPECT_EQ(byVictim, line.score.kills);
        anyTeamKill = anyTeamKill || line.score.teamKills > 0;
    }
    // The reference pairs include team kills and the victims leave them out, so the two can be
    // compared only where there were none.
    if (!anyTeamKill) {
        QHash<std::pair<int, int>, int> ours;
        for (const players::PlayerLine& line : figures.lines)
            for (const KillCount& victim : line.victims)
                ours[{line.score.clientNumber, figures.lines[victim.of].score.clientNumber}] =
                    victim.kills;
        EXPECT_EQ(ours, pairs);
    }
    // A refusal becomes empty figures, which then fail the comparison instead of throwing.
    const players::DemoFigures unpacked =
        store::unpackFigures(store::packFigures(figures), figures.weapons, scoresOf(figures))
            .value_or(players::DemoFigures());
    EXPECT_EQ(unpacked, figures);
}

// GoogleTest allows only letters, digits and underscores in a parameter's name, and these file
// names hold a dot, so each name is made by testNamePart().
INSTANTIATE_TEST_SUITE_P(Reference, RecordingFigures,
                         ::testing::Values("oa_bots.dm_71", "etpro_supply_part.dm_84",
                                           "etl_adlernest_part.dm_84"),
                         [](const auto& info) { return testNamePart(info.param); });

} // namespace
} // namespace krellix
