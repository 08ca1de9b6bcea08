#include "core/demo/demoevents.h"
#include "tests/demowriter.h"
#include "tests/eventspanelfixture.h"
#include "tests/readonlyfolder.h"
#include "tests/realrecordings.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

#include <sys/mount.h>

namespace krellix::test {
namespace {

class CutDemo : public DemoEventsPanel
{
protected:
    QPushButton* cutButton() { return control<QPushButton>("cmdCutDemo"); }
    QString cupFolder() const { return demoDir() + "/cup"; }
    // Every file of the folder, hidden ones too: a cut leaves no temporary file behind.
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    // Presses Cut… and accepts the stretch proposed, then the message that tells why nothing was
    // written when `failing`; true once the cut has been dealt with.
    bool cutAsProposed(bool failing = false)
    {
        dialogs.acceptTimeRange();
        if (failing)
            dialogs.answerMessage();
        QTest::mouseClick(cutButton(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return cutButton()->text() != window().texts().itmCutting; },
                               10000);
    }
    static QList<demo::DemoEvent> killsWithin(const demo::DemoEvents& events, qint64 from,
                                              qint64 to)
    {
        QList<demo::DemoEvent> kills;
        for (const demo::DemoEvent& event : events.events)
            if (isKill(event) && event.serverTime >= from && event.serverTime <= to)
                kills.append(event);
        return kills;
    }
    static demo::DemoEvents read(const QString& path)
    {
        return demo::readDemoEvents(QFile::encodeName(path));
    }
};

// Select a highlight, press Cut…, accept: a demo of its own beside the match, selected and shown.
TEST_F(CutDemo, TheChosenHighlightBecomesADemoBesideTheMatchSelectedInTheTree)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    clickRow(highlights(), 0); // Bob's triple kill, 20 s to 22 s of the server's clock
    dialogs.acceptTimeRange();
    QTest::mouseClick(cutButton(), Qt::LeftButton);
    // While it is written no other cut can be asked for.
    EXPECT_FALSE(cutButton()->isEnabled());
    EXPECT_EQ(cutButton()->text(), window().texts().itmCutting);

    // From the 5 s lead before the first kill (0:05 of the demo) to 2 s after the last (0:14).
    const QString cut = "cup/final_0-05-0-14.dm_84";
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected() == cut; }, 10000))
        << selected().toStdString();
    EXPECT_EQ(current(), cut);
    EXPECT_EQ(filesIn(cupFolder()),
              QStringList({"broken.dm_84", "final.dm_84", "final_0-05-0-14.dm_84"}));
    const demo::DemoEvents written = read(demoDir() + "/" + cut);
    EXPECT_EQ(written.error, demo::DemoEventsError::None);
    EXPECT_FALSE(written.cutOff);
    EXPECT_GE(written.firstServerTime, 15000);
    EXPECT_LE(written.lastServerTime, 24000);
    const QList<demo::DemoEvent> kills = killsWithin(written, 0, written.lastServerTime);
    EXPECT_EQ(kills, killsWithin(read(demoDir() + "/cup/final.dm_84"), 15000, 24000));
    EXPECT_EQ(kills.size(), 4) << "the triple kill and Axe's kill on the stretch's first snapshot";
    // The panel follows the tree to the cut, and a cut may be asked for again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return events()->model()->rowCount() == 4; }));
    EXPECT_TRUE(cutButton()->text() == window().texts().actCutDemo);

    // The same stretch again never takes the first cut's place.
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    clickRow(highlights(), 0);
    ASSERT_TRUE(cutAsProposed());
    const QString again = "cup/final_0-05-0-14 (2).dm_84";
    EXPECT_EQ(selected(), again);
    EXPECT_EQ(filesIn(cupFolder()).size(), 4);
    EXPECT_EQ(read(demoDir() + "/" + again).error, demo::DemoEventsError::None);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The window closed while the cut is written: the cut is whole or not there, and nothing else is.
TEST_F(CutDemo, ClosingTheWindowMeanwhileLeavesNoPartOfTheCut)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    clickRow(highlights(), 0);
    dialogs.acceptTimeRange();
    QTest::mouseClick(cutButton(), Qt::LeftButton);
    closeWindow();
    const QStringList files = filesIn(cupFolder());
    const QStringList before = {"broken.dm_84", "final.dm_84"};
    if (files != before) {
        ASSERT_EQ(files, before + QStringList{"final_0-05-0-14.dm_84"});
        EXPECT_EQ(read(cupFolder() + "/final_0-05-0-14.dm_84").error, demo::DemoEventsError::None);
    }
}

// The proposal stays within the demo, whatever the lead and however late the events.
TEST_F(CutDemo, TheProposalStaysWithinTheDemo)
{
    startEnlarged();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    const struct
    {
        int leadSeconds;
        int row, lastRow; // of the list of events: the one clicked, the last chosen with Shift
        qint64 fromMs, toMs;
    } cases[] = {
        {15, 1, 1, 0, 12000},    // Bob's kill at 20 s less 15 s is before the demo's start
        {5, 5, 5, 12000, 20000}, // Bob's line at 27.5 s plus 2 s is past its end at 29.5 s
        {0, 4, 4, 15000, 17000}, // Axe's team kill at 25 s, without a lead
        {5, 0, 2, 0, 13000},     // from Axe's kill at 15 s to Bob's at 21 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        control<QSpinBox>("spnEventsLead")->setValue(c.leadSeconds);
        clickRow(events(), c.row);
        for (int row = c.row; row < c.lastRow; ++row)
            QTest::keyClick(events(), Qt::Key_Down, Qt::ShiftModifier);
        dialogs.answerTimeRange(std::nullopt);
        QTest::mouseClick(cutButton(), Qt::LeftButton);
        ASSERT_FALSE(dialogs.timeRangeRequests().isEmpty());
        EXPECT_EQ(dialogs.timeRangeRequests().constLast().fromMs, c.fromMs);
        EXPECT_EQ(dialogs.timeRangeRequests().constLast().toMs, c.toMs);
    }
    // Cancelled, nothing is written.
    EXPECT_EQ(filesIn(cupFolder()), QStringList({"broken.dm_84", "final.dm_84"}));
}

// A folder that takes no new file, or a full disk: the user is told where and why, and nothing
// is left there.
TEST_F(CutDemo, AFolderThatTakesNoFileSaysSoAndKeepsNothing)
{
    // A disk of its own, as a USB stick is, with the match and a file that fills it.
    const QByteArray usb = QFile::encodeName(createDir(demoDir() + "/usb"));
    if (::mount("tmpfs", usb.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a file system is not allowed here: " << std::strerror(errno);
    const auto unmount = qScopeGuard([&] { ::umount2(usb.constData(), MNT_DETACH); });
    createFile(demoDir() + "/usb/final.dm_84", matchRecording());
    QFile filler(demoDir() + "/usb/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(4096, 'x')) > 0) {
    }
    filler.close();
    startEnlarged();

    const struct
    {
        const char* demo;
        bool readOnly;
        const char* reason;
    } cases[] = {
        {"cup/final.dm_84", true, nullptr},
        {"usb/final.dm_84", false, "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.demo);
        const QString folder = QFileInfo(demoDir() + "/" + c.demo).absolutePath();
        const QStringList before = filesIn(folder);
        ASSERT_TRUE(selectAndWait(c.demo, 6));
        clickRow(highlights(), 0);
        std::optional<ReadOnlyFolder> readOnly;
        if (c.readOnly && !readOnly.emplace(folder).made()) {
            ADD_FAILURE() << "this file system cannot make the folder read-only";
            continue;
        }
        const qsizetype told = dialogs.messages().size();
        ASSERT_TRUE(cutAsProposed(true));
        ASSERT_EQ(dialogs.messages().size(), told + 1);
        const Message& message = dialogs.messages().constLast();
        EXPECT_EQ(message.title, "Krellix : Cut the demo");
        EXPECT_EQ(message.icon(), MB_ICONINFORMATION);
        const QString where = window().texts().errCutNotWritten.arg(folder, QString());
        EXPECT_TRUE(message.text.startsWith(where)) << message.text.toStdString();
        EXPECT_GT(message.text.size(), where.size()) << "the system's reason";
        if (c.reason) {
            EXPECT_TRUE(message.text.endsWith(c.reason)) << message.text.toStdString();
        }
        EXPECT_EQ(filesIn(folder), before);
        EXPECT_EQ(selected(), c.demo);
        EXPECT_TRUE(cutButton()->isEnabled());
    }
}

// A stretch the recording cannot give: the user is told why, and nothing is written.
TEST_F(CutDemo, AStretchTheRecordingCannotGiveSaysWhy)
{
    // The server sent nothing between 14.5 s and 20 s.
    QList<SyntheticSnapshot> snapshots;
    for (const qint32 at : serverTimesFrom(10000, 10, 500) + serverTimesFrom(20000, 10, 500))
        snapshots.append({at, {{.number = 0}}, {}, false, snapshots.isEmpty() ? 0 : 1});
    createFile(demoDir() + "/cup/paused.dm_84", writeDemoSnapshots(SyntheticDemo(), snapshots));
    QByteArray damaged = matchRecording(25);
    damaged += QByteArray::fromHex("1a000000"
                                   "03000000"
                                   "ffffff"); // no message is this short
    damaged += matchRecording().right(8);
    createFile(demoDir() + "/cup/damaged.dm_84", damaged);
    startEnlarged();
    const HeldTexts& texts = window().texts();
    const struct
    {
        const char* demo;
        QString status; // once read
        std::optional<cut::TimeRange> typed;
        QString told;
    } cases[] = {
        {"cup/paused.dm_84", texts.itmNoEvents, cut::TimeRange{6000, 8000},
         texts.errCutEmpty.arg("0:06", "0:08")},
        {"cup/damaged.dm_84", texts.errRecordingDamaged.arg("0:12"), std::nullopt,
         texts.errCutDamaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.demo);
        clickNode(c.demo);
        ASSERT_TRUE(QTest::qWaitFor([&] { return status() == c.status; }))
            << status().toStdString();
        dragTimeline(timeline()->xOf(0), timeline()->xOf(std::numeric_limits<qint32>::max()));
        if (c.typed)
            dialogs.answerTimeRange(c.typed);
        else
            dialogs.acceptTimeRange();
        dialogs.answerMessage();
        QTest::mouseClick(cutButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return cutButton()->text() == texts.actCutDemo; }));
        ASSERT_FALSE(dialogs.messages().isEmpty());
        EXPECT_EQ(dialogs.messages().constLast().text, c.told);
    }
    EXPECT_EQ(filesIn(cupFolder()),
              QStringList({"broken.dm_84", "damaged.dm_84", "final.dm_84", "paused.dm_84"}));
}

// A real match: a stretch dragged over its last kills, to its end, gives a demo with those kills
// and no other.
TEST_F(CutDemo, AStretchDraggedOverARealMatchKeepsItsKills)
{
    const QString source = realRecording("etpro_supply_part.dm_84");
    if (!QFile::exists(source))
        GTEST_SKIP() << missingRecordingReason("etpro_supply_part.dm_84");
    createFile(demoDir() + "/supply.dm_84", readFile(source));
    const demo::DemoEvents original = read(source);
    startEnlarged();
    ASSERT_TRUE(selectAndWait("supply.dm_84", int(original.events.size())));

    // Its kills at 2.15, 2.9, 3.95 and 6.25 s of its 6.9: from 5.2 s to 6.5 s, widened to whole
    // seconds, takes the last one, and the demo's end.
    const qint64 start = original.firstServerTime;
    EventTimeline* strip = timeline();
    dragTimeline(strip->xOf(start + 5200), strip->xOf(start + 6500));
    ASSERT_TRUE(cutAsProposed());
    ASSERT_EQ(dialogs.timeRangeRequests().size(), 1);
    EXPECT_EQ(dialogs.timeRangeRequests().constFirst().fromMs, 5000);
    EXPECT_EQ(dialogs.timeRangeRequests().constFirst().toMs, 7000);
    const QString cut = "supply_0-05-0-07.dm_84";
    EXPECT_EQ(selected(), cut);
    const demo::DemoEvents written = read(demoDir() + "/" + cut);
    EXPECT_EQ(written.error, demo::DemoEventsError::None);
    const QList<demo::DemoEvent> kills = killsWithin(written, 0, written.lastServerTime);
    EXPECT_EQ(kills, killsWithin(original, start + 5000, start + 7000));
    EXPECT_EQ(kills.size(), 1);
    EXPECT_EQ(written.lastServerTime, original.lastServerTime);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

} // namespace
} // namespace krellix::test
