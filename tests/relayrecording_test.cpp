// An ETTV relay's recording is told apart from a demo by what follows the first baseline, so
// that the user hears why it is not read rather than that it is no recording.

#include "core/demo/demoevents.h"
#include "core/demo/relayrecording.h"
#include "tests/realrecordings.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace krellix {
namespace {

TEST(RelayRecording, IsToldApartFromDemosAndOtherFiles)
{
    QTemporaryDir dir;
    const QString text = dir.filePath("notes.tv_84");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a recording");
    file.close();
    const struct
    {
        QString path;
        bool relay;
    } cases[] = {
        {realRecording("etl_adlernest_ettv_part.tv_84"), true},
        {realRecording("etl_adlernest_part.dm_84"), false},
        {realRecording("oa_bots.dm_71"), false},
        {text, false},
        {dir.filePath("missing.tv_84"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(demo::isRelayRecording(QFile::encodeName(c.path)), c.relay);
    }
    // The demo reader still refuses it: its snapshots are not read.
    const demo::DemoEvents events =
        demo::readDemoEvents(QFile::encodeName(realRecording("etl_adlernest_ettv_part.tv_84")));
    EXPECT_EQ(events.error, demo::DemoEventsError::NotARecording);
}

} // namespace
} // namespace krellix
