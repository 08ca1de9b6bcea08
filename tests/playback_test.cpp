/*
 * Works the playback options of the running window by mouse clicks and checks what they leave
 * behind. A test queues the answer a dialog will give, clicks the check box that opens it, then
 * compares the box, its label, the stored path and the recorded requests and messages. Answers
 * must be queued before the click that uses them. A second fixture runs the same window with
 * nativeGame set, where the folders offered and accepted differ.
 */
#include "tests/windowfixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace krellix::test {
namespace {

// ConfigFilePath() and ExecAtTimeConfigPath() give the chosen path with this character at its end,
// so expected values must add it.
const QChar Nul(0);

class PlaybackOptions : public WindowWorld
{
protected:
    // The flag is set on construction because SetUp() starts the window straight away, and a test
    // body would come too late to change it.
    explicit PlaybackOptions(bool native = false) { nativeGame = native; }

    void SetUp() override
    {
        WindowWorld::SetUp();
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    }

    CheckBox* box(const char* name) { return control<CheckBox>(name); }
    void click(const char* name) { QTest::mouseClick(control<QWidget>(name), Qt::LeftButton); }
    // Resolves links in the path, and gives an empty string if the path does not exist, so the
    // folder must be made first.
    QString canonical(const QString& path) const { return QFileInfo(path).canonicalFilePath(); }

    // The exec_at_time option shows its key and time-code controls exactly when it is ticked.
    void expectExecAtTimeControls(bool shown)
    {
        // isHidden() asks about the widget's own state, so a parent that is not on screen does not
        // affect the answer.
        for (const char* name : {"lblBindCap", "txtBindKey", "lblTimeCodeCap", "txtTimeMS"})
            EXPECT_EQ(control<QWidget>(name)->isHidden(), !shown) << name;
    }
    // The state shared by three cases: a cancelled dialog, an option unticked again and a refused
    // file. A path left behind under an unticked box would fail here.
    void expectExecAtTimeClear()
    {
        EXPECT_FALSE(box("chkExecAtTime")->isChecked());
        EXPECT_TRUE(window().ExecAtTimeConfigPath().isEmpty());
        EXPECT_FALSE(control<QLabel>("lblExecAtTime")->isEnabled());
        EXPECT_EQ(control<QLabel>("lblExecAtTime")->text(), window().texts().itmNone);
        expectExecAtTimeControls(false);
    }
    void expectConfigFileClear()
    {
        EXPECT_FALSE(box("chkConfigFile")->isChecked());
        EXPECT_TRUE(window().ConfigFilePath().isEmpty());
        EXPECT_FALSE(control<QLabel>("lblConfigFile")->isEnabled());
        EXPECT_EQ(control<QLabel>("lblConfigFile")->text(), window().texts().itmNone);
    }
    void expectConfigRequest(const OpenFileRequest& request, const QString& title,
                             const QString& initialDirectory)
    {
        EXPECT_EQ(request.title, title);
        EXPECT_EQ(request.filterName, window().texts().itmConfig);
        EXPECT_EQ(request.pattern, "*.cfg");
        EXPECT_EQ(request.flags, 0x1004);
        EXPECT_EQ(request.initialDirectory, initialDirectory);
    }
};

TEST_F(PlaybackOptions, OverlayOffAndOnAgainTicksBothDependents)
{
    // Name tags are switched off by hand first, to show that turning the overlay back on ticks
    // both boxes and does not bring back their earlier state.
    click("chkShowNameTags");
    ASSERT_FALSE(box("chkShowNameTags")->isChecked());

    click("chkShow2dObjects");
    for (const char* name : {"chkShowNameTags", "chkShowDynCounter"}) {
        EXPECT_FALSE(box(name)->isChecked()) << name;
        EXPECT_FALSE(box(name)->isEnabled()) << name;
    }
    click("chkShow2dObjects");
    for (const char* name : {"chkShowNameTags", "chkShowDynCounter"}) {
        EXPECT_TRUE(box(name)->isChecked()) << name;
        EXPECT_TRUE(box(name)->isEnabled()) << name;
    }
}

TEST_F(PlaybackOptions, ConfigFileIsKeptUntilClearedAndCancelLeavesAllClear)
{
    const QString chosen = createFile("cfgs/night.cfg", "seta r_gamma 2\n");
    // The first dialog is expected to open in the process's current folder, so it is read before
    // any click.
    const QString firstDirectory = QDir::currentPath();
    dialogs.answerOpenFile(chosen);
    click("chkConfigFile");
    EXPECT_TRUE(box("chkConfigFile")->isChecked());
    EXPECT_EQ(window().ConfigFilePath(), chosen + Nul);
    EXPECT_TRUE(control<QLabel>("lblConfigFile")->isEnabled());
    EXPECT_EQ(control<QLabel>("lblConfigFile")->text(), "night.cfg");

    // Unticking clears the choice without asking: the test makes three clicks on this box but
    // expects two file requests.
    click("chkConfigFile");
    expectConfigFileClear();

    // Ticking again asks anew, in the folder where the last file was found.
    dialogs.answerOpenFile(QString());
    click("chkConfigFile");
    expectConfigFileClear();

    ASSERT_EQ(dialogs.openFileRequests().size(), 2);
    expectConfigRequest(dialogs.openFileRequests()[0], window().texts().actChooseConfig,
                        firstDirectory);
    // The remembered folder is compared in its resolved form, since the temporary root may itself
    // be reached through a link.
    expectConfigRequest(dialogs.openFileRequests()[1], window().texts().actChooseConfig,
                        canonical(absolute("cfgs")));
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(PlaybackOptions, ExecAtTimeShowsKeyAndTimeCodeAndReTickingAsksAnew)
{
    dialogs.answerOpenFile(QString());
    click("chkExecAtTime");
    expectExecAtTimeClear();

    const QString chosen = createFile("game/etpro/cfg/cam.cfg");
    dialogs.answerOpenFile(chosen);
    click("chkExecAtTime");
    EXPECT_TRUE(box("chkExecAtTime")->isChecked());
    EXPECT_EQ(window().ExecAtTimeConfigPath(), chosen + Nul);
    EXPECT_TRUE(control<QLabel>("lblExecAtTime")->isEnabled());
    EXPECT_EQ(control<QLabel>("lblExecAtTime")->text(), "cam.cfg");
    expectExecAtTimeControls(true);

    auto* key = control<QLineEdit>("txtBindKey");
    auto* timeCode = control<QLineEdit>("txtTimeMS");
    // Emptied first, as keyClicks() adds to the text already there.
    key->clear();
    QTest::keyClicks(key, "k");
    timeCode->clear();
    QTest::keyClicks(timeCode, "1234");

    click("chkExecAtTime");
    expectExecAtTimeClear();

    dialogs.answerOpenFile(createFile("game/etmain/b.cfg"));
    click("chkExecAtTime");
    EXPECT_EQ(control<QLabel>("lblExecAtTime")->text(), "b.cfg");
    expectExecAtTimeControls(true);
    // Unticking hid both fields but kept their text, so what was typed before is back with the
    // second file.
    EXPECT_EQ(key->text(), "k");
    EXPECT_EQ(timeCode->text(), "1234");

    // Four clicks, three requests: unticking asks nothing. Each request starts in the game folder,
    // even after a file was taken from game/etpro/cfg, unlike the plain config option, which goes
    // back to the last folder.
    ASSERT_EQ(dialogs.openFileRequests().size(), 3);
    for (const OpenFileRequest& request : dialogs.openFileRequests())
        expectConfigRequest(request, window().texts().actChooseConfigETpro, gameDir());
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(PlaybackOptions, ExecAtTimeConfigOutsideGameFoldersIsRefused)
{
    // The search for the folder names is case-sensitive; a name that would end the bound
    // command is refused like a file the game cannot reach.
    const char* const refused[] = {
        "elsewhere/cam.cfg",        "elsewhere/ETPRO/cam.cfg",   "game/etpro/cam;quit.cfg",
        "game/etpro/cam\"quit.cfg", "game/etmain/cam\nquit.cfg",
    };
    // Counts the messages so far, so each path must bring exactly one more; the ASSERT on it also
    // guards the call to last() below.
    qsizetype shown = 0;
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        dialogs.answerOpenFile(createFile(path));
        dialogs.answerMessage();
        click("chkExecAtTime");
        ASSERT_EQ(dialogs.messages().size(), ++shown);
        const Message& message = dialogs.messages().last();
        EXPECT_EQ(message.text, window().texts().errFileLocation);
        EXPECT_EQ(message.title, "Krellix ");
        EXPECT_EQ(message.flags, MB_ICONINFORMATION);
        expectExecAtTimeClear();
    }
}

class NativePlaybackOptions : public PlaybackOptions
{
protected:
    NativePlaybackOptions() : PlaybackOptions(true) {}
};

TEST_F(NativePlaybackOptions, ExecAtTimeLooksInTheHomePathAndTakesItsModFolders)
{
    // With nativeGame set, files under the mod folders of home/.etwolf are taken and those in
    // game/etmain still are. A file lying directly in .etwolf is refused, as it is in no mod
    // folder.
    const struct
    {
        const char* path;
        bool accepted;
    } cases[] = {
        {"home/.etwolf/etpro/cam.cfg", true},
        {"home/.etwolf/etmain/cam.cfg", true},
        {"game/etmain/cam.cfg", true},
        {"home/.etwolf/cam.cfg", false},
    };
    qsizetype shown = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        dialogs.answerOpenFile(createFile(c.path));
        // A message is answered only where a refusal is expected; accepted files must leave the
        // count in shown as it was.
        if (!c.accepted)
            dialogs.answerMessage();
        click("chkExecAtTime");
        EXPECT_EQ(box("chkExecAtTime")->isChecked(), c.accepted);
        expectExecAtTimeControls(c.accepted);
        shown += c.accepted ? 0 : 1;
        ASSERT_EQ(dialogs.messages().size(), shown);
        if (c.accepted) {
            click("chkExecAtTime"); // clear, to choose the next one
        } else {
            EXPECT_EQ(dialogs.messages().last().text, window().texts().errFileLocation);
        }
    }
    // Accepted or refused, the last file does not move the starting folder: each dialog opens in
    // .etwolf.
    for (const OpenFileRequest& request : dialogs.openFileRequests())
        expectConfigRequest(request, window().texts().actChooseConfigETpro, homeDir() + "/.etwolf");
}

} // namespace
} // namespace krellix::test
