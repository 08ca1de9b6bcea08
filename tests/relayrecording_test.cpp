// An ETTV relay's recording (.tv_84) read by the one walker: every entity comes with its server
// part and every snapshot with the player states of all clients, and the events are read from
// the entities as a demo's are.

#include "core/demo/colourcodes.h"
#include "core/demo/demoevents.h"
#include "tests/realrecordings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace krellix {
namespace {

const QString RelayRecording = QStringLiteral("etl_adlernest_ettv_part.tv_84");

QList<demo::DemoEvent> killsOf(const demo::DemoEvents& read)
{
    QList<demo::DemoEvent> kills;
    for (const demo::DemoEvent& event : read.events) {
        if (event.kind != demo::DemoEventKind::Chat && event.kind != demo::DemoEventKind::TeamChat)
            kills.append(event);
    }
    return kills;
}

// The whole shared half, to its end marker, as the relay (client 63) recorded it; every kill the
// independent analyser lists is among its kills, in the same order, by the same client numbers
// and names, at the same server time within one snapshot. The relay's snapshots hold a few
// obituaries more than the analyser lists (each a separate event entity of its own).
TEST(RelayRecording, IsReadWholeWithTheAnalysersKills)
{
    const QString path = realRecording(RelayRecording);
    QFile referenceFile(realRecording("reference_kills_ettv.json"));
    ASSERT_TRUE(referenceFile.open(QIODevice::ReadOnly));
    const QJsonArray expected =
        QJsonDocument::fromJson(referenceFile.readAll()).object().value(RelayRecording).toArray();
    ASSERT_EQ(expected.size(), 25);
    constexpr qint32 LongestSnapshotGap = 50; // ms

    const demo::DemoEvents read = demo::readDemoEvents(QFile::encodeName(path));
    EXPECT_EQ(read.error, demo::DemoEventsError::None);
    EXPECT_FALSE(read.cutOff);
    EXPECT_EQ(read.readTo + 8, QFile(path).size()); // all but the end marker
    EXPECT_EQ(read.protocol, 84);
    EXPECT_EQ(read.recordingClient, 63);
    EXPECT_EQ(read.firstServerTime, 205350);

    const QList<demo::DemoEvent> kills = killsOf(read);
    qsizetype ours = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("kill " + std::to_string(i + 1));
        const QJsonObject theirs = expected[i].toObject();
        const auto same = [&theirs, LongestSnapshotGap](const demo::DemoEvent& kill) {
            return kill.killer == theirs["attackerClientNumber"].toInt() &&
                   kill.victim == theirs["targetClientNumber"].toInt() &&
                   qAbs(qint64(kill.serverTime) - theirs["serverTime"].toInteger()) <=
                       LongestSnapshotGap;
        };
        while (ours < kills.size() && !same(kills[ours]))
            ++ours;
        ASSERT_LT(ours, kills.size()) << "not found in order";
        EXPECT_EQ(demo::colourless(kills[ours].killerName), theirs["attackerCleanName"].toString());
        EXPECT_EQ(demo::colourless(kills[ours].victimName), theirs["targetCleanName"].toString());
        ++ours;
    }
    EXPECT_LE(kills.size(), expected.size() + 3);
}

// Cut off inside a record, as when the relay stopped: read up to there, the kills before kept.
TEST(RelayRecording, CutOffIsReadUpToThere)
{
    QFile whole(realRecording(RelayRecording));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const demo::DemoEvents all = demo::readDemoEvents(QFile::encodeName(whole.fileName()));

    QTemporaryDir dir;
    QFile half(dir.filePath("half.tv_84"));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write(bytes.left(bytes.size() / 2 + 3));
    half.close();
    const demo::DemoEvents read = demo::readDemoEvents(QFile::encodeName(half.fileName()));
    EXPECT_EQ(read.error, demo::DemoEventsError::None);
    EXPECT_TRUE(read.cutOff);
    EXPECT_LT(read.lastServerTime, all.lastServerTime);
    const QList<demo::DemoEvent> kills = killsOf(read);
    ASSERT_FALSE(kills.isEmpty());
    const QList<demo::DemoEvent> allKills = killsOf(all);
    EXPECT_EQ(kills, allKills.first(kills.size()));
}

} // namespace
} // namespace krellix
