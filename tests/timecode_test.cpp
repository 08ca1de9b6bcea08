#include "tests/eventspanelfixture.h"

#include <QLineEdit>
#include <QTest>

namespace krellix::test {
namespace {

// Two files of the same match: a moment of one is a moment of the other only by chance, and
// never offered for it.
class TimeCode : public DemoEventsPanel
{
protected:
    void SetUp() override
    {
        DemoEventsPanel::SetUp();
        createFile(demoDir() + "/cup/semi.dm_84", matchRecording());
    }

    QLineEdit* box() { return control<QLineEdit>("txtTimeMS"); }
    void type(const QString& text)
    {
        box()->clear();
        QTest::keyClicks(box(), text);
    }
    void tickExecAtTime()
    {
        dialogs.answerOpenFile(createFile(modDir() + "/cfg/cam.cfg"));
        QTest::mouseClick(control<QWidget>("chkExecAtTime"), Qt::LeftButton);
        ASSERT_TRUE(box()->isVisible());
    }
    // The exec_at_time line of the config that Play writes for the demo shown.
    QByteArray playedBind()
    {
        QTest::mouseClick(control<QWidget>("cmdStartDemo"), Qt::LeftButton);
        GameStart game;
        EXPECT_TRUE(waitForGameStart(game, ++plays_));
        for (const QByteArray& line : game.config.split('\n'))
            if (line.startsWith("bind "))
                return line.trimmed();
        return {};
    }

private:
    int plays_ = 0;
};

TEST_F(TimeCode, AMomentStaysWithTheDemoItWasChosenIn)
{
    startEnlarged();
    tickExecAtTime();
    const HeldTexts& texts = window().texts();
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    doubleClickEvent(1);
    ASSERT_EQ(timeCode(), "15000");

    // Another demo: the box is cleared, and says why, before Play could write the moment.
    ASSERT_TRUE(selectAndWait("cup/semi.dm_84", 6));
    EXPECT_EQ(timeCode(), "");
    EXPECT_EQ(box()->placeholderText(), texts.itmTimeCodeCleared);
    EXPECT_EQ(box()->toolTip(), texts.itmTimeCodeOtherDemo.arg("final.dm_84"));
    EXPECT_EQ(playedBind(), "bind x \"exec_at_time  cfg/cam.cfg\"");

    // Each demo keeps its own moment, chosen or typed, and shows it again when shown; a folder
    // between them changes nothing.
    doubleClickEvent(4);
    EXPECT_EQ(timeCode(), "20000");
    EXPECT_EQ(box()->toolTip(), "");
    clickNode("cup");
    EXPECT_EQ(timeCode(), "20000");
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    EXPECT_EQ(timeCode(), "15000");
    EXPECT_EQ(playedBind(), "bind x \"exec_at_time 15000 cfg/cam.cfg\"");
    type("16000");
    ASSERT_TRUE(selectAndWait("cup/semi.dm_84", 6));
    EXPECT_EQ(timeCode(), "20000");
    EXPECT_EQ(playedBind(), "bind x \"exec_at_time 20000 cfg/cam.cfg\"");

    // A rename keeps the file, and so its moment; a file put under its old name is another.
    otherProgram("mv cup/final.dm_84 cup/renamed.dm_84 && cp cup/renamed.dm_84 cup/final.dm_84");
    settleFollowing();
    ASSERT_TRUE(selectAndWait("cup/renamed.dm_84", 6));
    EXPECT_EQ(timeCode(), "16000");
    ASSERT_TRUE(selectAndWait("cup/final.dm_84", 6));
    EXPECT_EQ(timeCode(), "");
    EXPECT_EQ(box()->toolTip(), texts.itmTimeCodeOtherDemo.arg("renamed.dm_84"))
        << box()->toolTip().toStdString();
}

// Until a moment is chosen in the events, the time code is the user's, whichever demo is
// selected, as at the window's start size.
TEST_F(TimeCode, ATypedTimeCodeStaysUntilAMomentIsChosen)
{
    for (const bool enlarged : {false, true}) {
        SCOPED_TRACE(enlarged ? "enlarged" : "start size");
        if (enlarged)
            startEnlarged();
        else
            ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        tickExecAtTime();
        type("4242");
        for (const char* demo : {"cup/final.dm_84", "cup/semi.dm_84", "cup"}) {
            clickNode(demo);
            EXPECT_EQ(timeCode(), "4242") << demo;
        }
        EXPECT_EQ(box()->placeholderText(), "");
        closeWindow();
    }
}

} // namespace
} // namespace krellix::test
