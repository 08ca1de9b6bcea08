/*
 * Checks the program's profile command on two small recordings, with its scores command as the
 * reference. matchOf turns a short list of kills into the bytes of a demo; the test writes two of
 * them to a temporary folder and runs the program on the files. Kills, deaths, team kills and
 * suicides are compared with sums over the scores output, the other figures with values that
 * follow from the kill lists.
 */
#include "core/players/namejoins.h"
#include "tests/demoprogram.h"
#include "tests/demowriter.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace krellix {
namespace {

// This game's numbers for the MP40, the Thompson and the Panzerfaust.
constexpr int MP40 = 9, Thompson = 10, Panzerfaust = 17;

// A match of three on `map`, the first player named `blaze` as written there: kills at a
// snapshot each, as the game sends them.
QByteArray matchOf(const QByteArray& blaze, const QByteArray& map,
                   const QList<std::pair<int, std::array<int, 3>>>& kills)
{
    // Each kill pairs the snapshot it happens at with {killer, victim, weapon}, the players given
    // by client number.
    SyntheticDemo demo;
    demo.map = map;
    demo.players = {{0, blaze, 1}, {1, "^4Vortex", 2}, {2, "Kestrel", 2}};
    QList<SyntheticSnapshot> snapshots;
    for (int i = 0; i < 40; ++i) {
        SyntheticSnapshot snapshot;
        snapshot.serverTime = 10'000 + i * 500;
        // The first snapshot has none before it to refer to; each later one refers to the one just
        // before.
        snapshot.deltaBack = i == 0 ? 0 : 1;
        for (int client = 0; client < 3; ++client)
            snapshot.entities.append({.number = client, .x = float(client * 100)});
        // The kill at 2 is sent in snapshots 2 and 3 under one entity number, 202, and must count
        // once. The offset keeps these numbers clear of the clients 0 to 2; two kills at the same
        // snapshot would share a number.
        for (const auto& [at, kill] : kills)
            if (i == at || i == at + 1) // an event lives a snapshot or two
                snapshot.entities.append(obituary(demo, 200 + at, kill[1], kill[0], kill[2]));
        snapshots.append(snapshot);
    }
    return writeDemoSnapshots(demo, snapshots);
}

// The profile of a player over recordings: the name matched without its colours and its case,
// the figures those of their lines of the recordings' scores added up.
TEST(KrellixDemoProfile, APlayersFiguresOverRecordings)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.dm_84"), second = dir.filePath("second.dm_84");
    for (const auto& [path, bytes] :
         {std::pair(first, matchOf("^1Blaze", "oasis",
                                   {{2, {0, 1, MP40}},
                                    {4, {0, 2, MP40}},
                                    {6, {0, 1, Panzerfaust}},
                                    {20, {1, 0, Thompson}},
                                    {24, {1, 2, Thompson}}})),
          std::pair(second, matchOf("BLAZE", "radar", {{3, {0, 1, Thompson}}}))}) {
        // The file closes at the end of each pass, so its bytes are written out before the program
        // runs.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    const ProgramRun scores = runProgram({"scores", first, second});
    ASSERT_EQ(scores.exitCode, 0) << scores.error.toStdString();
    // "^1Blaze" and "BLAZE" both have the key "blaze", so the sums take in 3 kills of the first
    // file and 1 of the second.
    int kills = 0, deaths = 0, teamKills = 0, suicides = 0;
    for (const QJsonObject& demo : scores.objects)
        for (const QJsonValue& line : demo["players"].toArray())
            if (players::nameKey(line["name"].toString()) == "blaze") {
                kills += line["kills"].toInt();
                deaths += line["deaths"].toInt();
                teamKills += line["teamKills"].toInt();
                suicides += line["suicides"].toInt();
            }
    // Guards the comparison below: two commands that both counted nothing would agree at zero.
    ASSERT_EQ(kills, 4);

    // The missing file stands between the good ones: it sets the exit code but must not keep the
    // second recording from being counted.
    const ProgramRun profile =
        runProgram({"profile", "blaze", first, "/nonexistent.dm_84", second});
    EXPECT_EQ(profile.exitCode, 1) << "a file that is no recording";
    EXPECT_TRUE(profile.error.contains("/nonexistent.dm_84"));
    ASSERT_EQ(profile.objects.size(), 1);
    const QJsonObject& p = profile.objects[0];
    EXPECT_EQ(p["name"].toString(), "Blaze");
    EXPECT_EQ(p["demos"].toInt(), 2);
    EXPECT_EQ(p["kills"].toInt(), kills);
    EXPECT_EQ(p["deaths"].toInt(), deaths);
    EXPECT_EQ(p["teamKills"].toInt(), teamKills);
    EXPECT_EQ(p["suicides"].toInt(), suicides);
    // Four kills over one death, the Thompson kill at snapshot 20.
    EXPECT_EQ(p["killsPerDeath"].toDouble(), 4.0);
    // The kills at snapshots 2, 4 and 6 fall at 11000, 12000 and 13000, a second apart.
    EXPECT_EQ(p["bestMultiKill"].toInt(), 3);
    EXPECT_EQ(p["bestSpree"].toInt(), 3);
    // Arrays compare in order: most kills first, and of the two weapons with one kill Panzerfaust
    // comes before Thompson.
    EXPECT_EQ(p["weapons"].toArray(),
              QJsonArray({QJsonObject{{"weapon", "MP40"}, {"kills", 2}},
                          QJsonObject{{"weapon", "Panzerfaust"}, {"kills", 1}},
                          QJsonObject{{"weapon", "Thompson"}, {"kills", 1}}}));
    const QJsonArray maps = p["maps"].toArray();
    ASSERT_EQ(maps.size(), 2);
    EXPECT_EQ(maps[0]["map"].toString(), "oasis");
    EXPECT_EQ(maps[0]["kills"].toInt(), 3);
    EXPECT_EQ(maps[1]["map"].toString(), "radar");
    EXPECT_EQ(p["victims"].toArray(), QJsonArray({QJsonObject{{"name", "Vortex"}, {"kills", 3}},
                                                  QJsonObject{{"name", "Kestrel"}, {"kills", 1}}}));
    EXPECT_EQ(p["killers"].toArray(), QJsonArray({QJsonObject{{"name", "Vortex"}, {"kills", 1}}}));
    const QJsonArray moments = p["moments"].toArray();
    // The three quick kills make one moment; the spree of three adds none of its own.
    ASSERT_EQ(moments.size(), 1);
    EXPECT_EQ(moments[0]["kind"].toString(), "multikill");
    EXPECT_EQ(moments[0]["file"].toString(), first);
    EXPECT_EQ(moments[0]["kills"].toInt(), 3);

    // Finding nobody is no failure: the exit code stays 0 and a profile of no demos is still
    // printed, with the notice among the errors.
    const ProgramRun nobody = runProgram({"profile", "nobody", first});
    EXPECT_EQ(nobody.exitCode, 0);
    ASSERT_EQ(nobody.objects.size(), 1);
    EXPECT_EQ(nobody.objects[0]["demos"].toInt(), 0);
    EXPECT_TRUE(nobody.error.contains("no player of that name"));
    EXPECT_EQ(runProgram(QStringList{"profile", "blaze"}).exitCode, 2) << "no file";
}

} // namespace
} // namespace krellix
