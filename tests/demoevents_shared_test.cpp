#include "core/demo/colourcodes.h"
#include "core/demo/demoevents.h"
#include "tests/realrecordings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

namespace krellix {
namespace {

// One line of the engine's own console list of kills, as the player's client printed it.
struct ConsoleKill
{
    QString victim;
    QString killer;  // the victim for a player who killed themselves
    QSet<int> means; // the means of death the line may stand for
};

// The client's obituary texts and the means of death each stands for.
std::optional<ConsoleKill> parseKill(const QString& line)
{
    // Static, so the patterns are built once and not for each line. The forms for two players
    // capture the victim first and the killer second; those for a self-inflicted death capture one
    // name. Their him/her groups must stay non-capturing, or the pronoun would be taken for the
    // killer.
    static const struct
    {
        QRegularExpression pattern;
        QSet<int> means;
    } forms[] = {
        {QRegularExpression("^(\\w+) ate (\\w+)'s rocket$"), {6}},
        {QRegularExpression("^(\\w+) almost dodged (\\w+)'s rocket$"), {7}},
        {QRegularExpression("^(\\w+) ate (\\w+)'s grenade$"), {4}},
        {QRegularExpression("^(\\w+) was shredded by (\\w+)'s shrapnel$"), {5}},
        {QRegularExpression("^(\\w+) was melted by (\\w+)'s plasmagun$"), {8, 9}},
        {QRegularExpression("^(\\w+) was machinegunned by (\\w+)$"), {3}},
        {QRegularExpression("^(\\w+) was electrocuted by (\\w+)$"), {11}},
        {QRegularExpression("^(\\w+) was gunned down by (\\w+)$"), {1}},
        {QRegularExpression("^(\\w+) blew (?:him|her)self up\\.$"), {7}},
        {QRegularExpression("^(\\w+) tripped on (?:his|her) own grenade\\.$"), {5}},
    };
    for (const auto& form : forms) {
        const QRegularExpressionMatch match = form.pattern.match(line);
        if (match.hasMatch()) {
            const QString victim = match.captured(1);
            // A single captured name makes the victim the killer too: "Axe blew himself up." gives
            // Axe twice with means 7, while "Bob ate Axe's rocket" gives victim Bob, killer Axe
            // and means 6.
            return ConsoleKill{victim, match.lastCapturedIndex() > 1 ? match.captured(2) : victim,
                               form.means};
        }
    }
    return std::nullopt;
}

QList<ConsoleKill> consoleKills(const QString& path)
{
    QFile file(path);
    // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns a
    // value. If the file does not open, the list comes back empty and the caller's check for 99
    // kills ends the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<ConsoleKill> kills;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<ConsoleKill> kill = parseKill(QString::fromUtf8(line.trimmed()));
        EXPECT_TRUE(kill) << "a console line no obituary form reads: " << line.toStdString();
        if (kill)
            kills.append(*kill);
    }
    return kills;
}

// The longer recording's 99 kills against its console's list, in order: killer, victim and
// means of each. The bots joined while the recording waited for its first full snapshot, so
// their names never reach it; each client number must then stand for one name throughout.
TEST(ReadDemoEvents, SharedRecordingKills)
{
    const QString path = realRecording("oa_bots.dm_71");
    const demo::DemoEvents read = demo::readDemoEvents(QFile::encodeName(path));
    EXPECT_EQ(read.error, demo::DemoEventsError::None);
    EXPECT_EQ(read.protocol, 71);
    EXPECT_EQ(read.gameName, "baseoa");
    EXPECT_EQ(read.recordingClient, 0);
    EXPECT_EQ(read.firstServerTime, 5750);
    EXPECT_EQ(read.lastServerTime, 263550);

    QList<demo::DemoEvent> kills;
    for (const demo::DemoEvent& event : read.events) {
        if (event.kind != demo::DemoEventKind::Chat && event.kind != demo::DemoEventKind::TeamChat)
            kills.append(event);
    }
    const QList<ConsoleKill> expected = consoleKills(realRecording("oa_bots_kills.txt"));
    ASSERT_EQ(expected.size(), 99);
    ASSERT_EQ(kills.size(), expected.size());

    QMap<int, QString> nameOf;
    QMap<QString, int> clientOf;
    const auto sameName = [&](int client, const QString& name) {
        if (!nameOf.contains(client) && !clientOf.contains(name)) {
            nameOf[client] = name;
            clientOf[name] = client;
        }
        return nameOf.value(client) == name && clientOf.value(name) == client;
    };
    QMap<int, std::pair<int, int>> killsAndDeaths;
    qint32 lastTime = 0;
    for (qsizetype i = 0; i < kills.size(); ++i) {
        const demo::DemoEvent& kill = kills[i];
        const ConsoleKill& line = expected[i];
        SCOPED_TRACE("kill " + std::to_string(i + 1) + ": " + line.victim.toStdString());
        const bool suicide = line.killer == line.victim;
        EXPECT_EQ(kill.kind, suicide ? demo::DemoEventKind::Suicide : demo::DemoEventKind::Kill);
        EXPECT_TRUE(sameName(kill.victim, line.victim));
        EXPECT_TRUE(sameName(kill.killer, line.killer));
        EXPECT_TRUE(line.means.contains(kill.meansOfDeath)) << kill.meansOfDeath;
        EXPECT_GE(kill.serverTime, lastTime);
        EXPECT_EQ(kill.matchClock, -1); // the server ran without a time limit
        lastTime = kill.serverTime;
        ++killsAndDeaths[kill.victim].second;
        if (!suicide)
            ++killsAndDeaths[kill.killer].first;
    }
    EXPECT_EQ(nameOf.value(0), "KrxRecorder");
    EXPECT_EQ(kills[15].victimName, "KrxRecorder");
    EXPECT_EQ(kills[15].means, "Shotgun");

    ASSERT_EQ(read.players.size(), 7);
    for (const demo::PlayerTally& player : read.players) {
        EXPECT_EQ(std::make_pair(player.kills, player.deaths),
                  killsAndDeaths.value(player.clientNumber))
            << player.clientNumber;
    }
}

// The recordings whose kills the independent analyser's readings list.
const char* const ReferencedRecordings[] = {"oa_dm1_sample.dm_71", "oa_bots.dm_71",
                                            "etpro_supply_part.dm_84", "etl_adlernest_part.dm_84"};

class ReferencedRecording : public ::testing::TestWithParam<const char*>
{
};

// Each recording's kills as an independent analyser lists them (reference_kills.json): the
// same count and order, killer and victim by client number and by name (where it knows
// them), and the server time within one snapshot. Real recordings decide, not the test writer.
TEST_P(ReferencedRecording, KillsAsTheIndependentAnalyserReadsThem)
{
    const QString path = realRecording(GetParam());
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << missingRecordingReason(GetParam());
    QFile referenceFile(realRecording("reference_kills.json"));
    ASSERT_TRUE(referenceFile.open(QIODevice::ReadOnly));
    const QJsonObject reference = QJsonDocument::fromJson(referenceFile.readAll()).object();
    ASSERT_EQ(reference.size(), qsizetype(std::size(ReferencedRecordings)));
    ASSERT_TRUE(reference.contains(GetParam()));
    constexpr qint32 LongestSnapshotGap = 50; // ms: the slowest servers send 20 a second

    const demo::DemoEvents read = demo::readDemoEvents(QFile::encodeName(path));
    EXPECT_EQ(read.error, demo::DemoEventsError::None);
    EXPECT_FALSE(read.cutOff);
    EXPECT_NE(read.firstServerTime, 0);

    QList<demo::DemoEvent> kills;
    for (const demo::DemoEvent& event : read.events) {
        if (event.kind != demo::DemoEventKind::Chat && event.kind != demo::DemoEventKind::TeamChat)
            kills.append(event);
    }
    const QJsonArray expected = reference.value(GetParam()).toArray();
    ASSERT_EQ(kills.size(), expected.size());
    for (qsizetype i = 0; i < kills.size(); ++i) {
        SCOPED_TRACE("kill " + std::to_string(i + 1));
        const QJsonObject theirs = expected[i].toObject();
        const demo::DemoEvent& ours = kills[i];
        EXPECT_EQ(ours.killer, theirs["attackerClientNumber"].toInt());
        EXPECT_EQ(ours.victim, theirs["targetClientNumber"].toInt());
        if (!theirs["attackerCleanName"].isNull()) {
            EXPECT_EQ(demo::colourless(ours.killerName), theirs["attackerCleanName"].toString());
        }
        if (!theirs["targetCleanName"].isNull()) {
            EXPECT_EQ(demo::colourless(ours.victimName), theirs["targetCleanName"].toString());
        }
        EXPECT_LE(qAbs(qint64(ours.serverTime) - theirs["serverTime"].toInteger()),
                  LongestSnapshotGap);
    }
}

INSTANTIATE_TEST_SUITE_P(Reference, ReferencedRecording, ::testing::ValuesIn(ReferencedRecordings),
                         [](const auto& info) { return testNamePart(info.param); });

// This game's recordings: the means of death as players name them, the mod's own numbers.
struct WeaponsCase
{
    const char* file;
    const char* gameName;
    QStringList means;
};

class GameRecordingWeapons : public ::testing::TestWithParam<WeaponsCase>
{
};

TEST_P(GameRecordingWeapons, AreNamedAsPlayersNameThem)
{
    const WeaponsCase& recording = GetParam();
    const QString path = realRecording(recording.file);
    if (!QFileInfo::exists(path))
        GTEST_SKIP() << missingRecordingReason(recording.file);
    const demo::DemoEvents read = demo::readDemoEvents(QFile::encodeName(path));
    EXPECT_EQ(read.protocol, 84);
    EXPECT_EQ(read.gameName, recording.gameName);
    QStringList means;
    for (const demo::DemoEvent& event : read.events)
        means.append(event.means);
    EXPECT_EQ(means, recording.means);
    // Their first seconds hold no popup message and no print in the middle of the screen
    // (their entities' types and their server commands, looked at by hand): the kills are
    // all the events there are.
    EXPECT_EQ(read.events.size(), recording.means.size());
}

INSTANTIATE_TEST_SUITE_P(
    Recordings, GameRecordingWeapons,
    ::testing::Values(
        WeaponsCase{
            "etpro_supply_part.dm_84", "etpro", {"Grenade", "Thompson", "MP40", "Airstrike"}},
        WeaponsCase{"etl_adlernest_part.dm_84", "legacy", {"MP40", "MP40", "Thompson"}}),
    [](const auto& info) { return testNamePart(info.param.file); });

// The short recording's two chat lines, the recording player's markers.
TEST(ReadDemoEvents, SharedRecordingChat)
{
    const QString path = realRecording("oa_dm1_sample.dm_71");
    const demo::DemoEvents read = demo::readDemoEvents(QFile::encodeName(path));
    EXPECT_EQ(read.error, demo::DemoEventsError::None);
    EXPECT_EQ(read.firstServerTime, 2950);
    EXPECT_EQ(read.lastServerTime, 14250);
    demo::DemoEvent begin;
    begin.kind = demo::DemoEventKind::Chat;
    begin.serverTime = 3950;
    begin.killer = 0;
    begin.killerName = "KrxRecorder";
    begin.text = "^2KRX_DEMO_MARKER_BEGIN";
    demo::DemoEvent end = begin;
    end.serverTime = 13950;
    end.text = "^2KRX_DEMO_MARKER_END";
    EXPECT_EQ(read.events, QList<demo::DemoEvent>({begin, end}));
    EXPECT_EQ(read.players, QList<demo::PlayerTally>({{0, "KrxRecorder", 0, 0, 0}}));
}

} // namespace
} // namespace krellix
