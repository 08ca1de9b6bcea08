#include "tests/windowfixture.h"

#include "lang/languagekeys.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>

namespace krellix::test {
namespace {

class Window : public WindowWorld
{
};

TEST_F(Window, ControlsSitWhereTheDesignPutsThem)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    // Twips: 15 make one pixel.
    const struct
    {
        const char* name;
        // Left, top, width and height in pixels, relative to the parent. A left edge of 176 pixels
        // is 2640 twips.
        QRect geometry;
    } places[] = {
        {"tvwDemos", {176, 8, 249, 277}},      {"cmdStartDemo", {176, 293, 249, 17}},
        {"picMain", {0, 0, 432, 313}},         {"chkFullscreen", {20, 75, 15, 17}},
        {"lblConfigFile", {36, 185, 117, 14}}, {"txtTimeMS", {58, 252, 97, 19}},
    };
    for (const auto& place : places)
        EXPECT_EQ(control<QWidget>(place.name)->geometry(), place.geometry) << place.name;
    EXPECT_EQ(window().size(), QSize(431, 318));
    EXPECT_EQ(window().minimumSize(), window().size()) << "the window never shrinks below it";
    EXPECT_FALSE(window().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(window().windowFlags() & Qt::WindowMinimizeButtonHint);
    // The tree and the button lie above the banner.
    const QObjectList& children = window().children();
    // Qt paints siblings in the order of the child list, so a lower index lies further down.
    EXPECT_LT(children.indexOf(control<QWidget>("picMain")),
              children.indexOf(control<QWidget>("tvwDemos")));
}

TEST_F(Window, EveryControlOfTheCaptionTableExists)
{
    // A caption whose control was renamed or removed would silently go nowhere.
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    for (const LanguageKey& key : languageKeys()) {
        // Keys without a control are skipped. The search is for QObject rather than QWidget
        // because menu actions have captions too.
        if (key.control) {
            EXPECT_NE(window().findChild<QObject*>(QString::fromLatin1(key.control)), nullptr)
                << key.key << " -> " << key.control;
        }
    }
}

TEST_F(Window, LanguageFileGivesCaptionsAndAccessibleNames)
{
    // One value is quoted and the others are not; the quotes must not reach the caption.
    createFile("program/language.lng", "[Options]\noptFullscreen = \"Full screen\"\n"
                                       "optLunchDemo=Play\n[Controls]\nctrlNotes=Notes...\n"
                                       "[Items]\nitmNone=(none)\n");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    EXPECT_EQ(control<QLabel>("lblFullscreen")->text(), "Full screen");
    EXPECT_EQ(control<QWidget>("chkFullscreen")->accessibleName(), "Full screen");
    EXPECT_EQ(control<QPushButton>("cmdStartDemo")->text(), "Play");
    EXPECT_EQ(control<QAction>("mnuNotes")->text(), "Notes...");
    EXPECT_EQ(control<QLabel>("lblConfigFile")->text(), "(none)");
    EXPECT_EQ(control<QLabel>("lblExecAtTime")->text(), "(none)");
    // Missing keys empty their captions; the fixed texts stay.
    EXPECT_EQ(control<QLabel>("lblShow2dObjects")->text(), "");
    EXPECT_EQ(control<QWidget>("chkShow2dObjects")->accessibleName(), "");
    EXPECT_EQ(control<QAction>("mnuRename")->text(), "");
    EXPECT_EQ(control<QLabel>("lblModValue")->text(), "ETpro only");
    EXPECT_EQ(control<QLabel>("lblVersionValue")->text(), "0.5");
    EXPECT_FALSE(control<QLabel>("lblConfigFile")->isEnabled());
}

TEST_F(Window, PopupMenuHoldsItsNineEntriesInOrder)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    QStringList names;
    // The dash marks separators, so one comparison checks both the order and the kind of each
    // entry.
    for (QAction* action : control<QMenu>("mnuFile")->actions())
        names << action->objectName() + (action->isSeparator() ? "-" : "");
    EXPECT_EQ(names, (QStringList{"mnuExplore", "mnuExecute", "mnuReload", "mnuSep1-", "mnuRename",
                                  "mnuDuplicate", "mnuDelete", "mnuSep2-", "mnuNotes"}));
    EXPECT_FALSE(control<QMenu>("mnuFile")->isVisible());
}

TEST_F(Window, TabFollowsTheDesignOrderAndSkipsHiddenControls)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    QStringList visited;
    // There are eight tab stops, so the ninth round shows that Tab wraps to the start. The name is
    // noted before the key press, which makes the first entry the initial focus.
    for (int i = 0; i < 9; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (QStringList{"cmdStartDemo", "chkFullscreen", "chkShow2dObjects",
                                    "chkShowNameTags", "chkShowDynCounter", "chkConfigFile",
                                    "chkExecAtTime", "tvwDemos", "cmdStartDemo"}));
}

// Once the keyboard moves the focus, each control shows it plainly, the options on the black
// band as much as the tree and the button: a ring in the highlight colour (a box its text
// selected).
TEST_F(Window, TheFocusMarkShowsOnEveryControlTabReaches)
{
    createFile(demoDir() + "/match.dm_84");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const auto marked = [](QWidget* control) {
        const QImage image = control->grab().toImage();
        const QRgb highlight = control->palette().color(QPalette::Highlight).rgb();
        int count = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                count += image.pixel(x, y) == highlight;
        }
        return count;
    };
    for (const char* name : {"chkFullscreen", "chkShow2dObjects", "chkShowNameTags",
                             "chkShowDynCounter", "chkConfigFile", "chkExecAtTime", "txtBindKey",
                             "tvwDemos", "txtTimeMS", "cmdStartDemo"}) {
        QWidget* next = control<QWidget>(name);
        EXPECT_EQ(marked(next), 0) << name << " before the focus reaches it";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), next) << name;
        // The ring's four sides, at least 8 pixels long each.
        EXPECT_GE(marked(next), 32) << name;
        // Exec_at_time ticked opens its key and time code boxes, drawn without a frame.
        if (next->objectName() == "chkExecAtTime") {
            dialogs.answerOpenFile(createFile("game/etpro/cfg/cam.cfg"));
            QTest::keyClick(next, Qt::Key_Space);
        }
    }
}

// A size remembered from a larger screen (or a smaller scale) is cut to the screen the window
// opens on, its frame included, so that the launch button stays on the screen; one that fits
// is kept.
TEST_F(Window, NeverOpensLargerThanItsScreen)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const QRect available = window().screen()->availableGeometry();
    const QSize frame = window().frameGeometry().size() - window().size();
    ASSERT_FALSE(frame.isEmpty()) << "the test platform frames its windows";
    const struct
    {
        QSize remembered;
        QSize opened;
    } cases[] = {
        {available.size() + QSize(800, 200), available.size() - frame},
        {QSize(500, available.height() + 1), QSize(500, available.height() - frame.height())},
        {QSize(600, 500), QSize(600, 500)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::PrintToString(std::pair(c.remembered.width(), c.remembered.height())));
        window().resize(c.remembered);
        closeWindow();
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window().size() == c.opened; }))
            << window().width() << "x" << window().height();
        EXPECT_TRUE(QTest::qWaitFor([&] { return available.contains(window().frameGeometry()); }));
    }
}

// The option band is laid out in Liberation Sans, which the package brings: in it, at 96 dpi,
// every caption of either shipped language shows whole in its place.
TEST_F(Window, EveryCaptionShowsWholeInTheWindowsFont)
{
    for (const char* language : {"english.lng", "french.lng"}) {
        SCOPED_TRACE(language);
        QFile file(QStringLiteral(KRELLIX_SOURCE_DIR "/resources/lang/") + language);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        createFile("program/language.lng", file.readAll());
        ASSERT_EQ(start(), FrmMain::LoadResult::Running);
        auto* band = control<QWidget>("picMain");
        for (const QLabel* label : band->findChildren<QLabel*>()) {
            EXPECT_EQ(QFontInfo(label->font()).family(), "Liberation Sans")
                << label->objectName().toStdString();
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << label->objectName().toStdString() << ": " << label->text().toStdString();
        }
        auto* button = control<QPushButton>("cmdStartDemo");
        EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width());
        closeWindow();
    }
}

TEST_F(Window, ClickingALabelDoesNotToggleItsOption)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    QTest::mouseClick(control<QWidget>("lblFullscreen"), Qt::LeftButton);
    // The option is on after loading, so a click that toggled it would give 0.
    EXPECT_EQ(control<CheckBox>("chkFullscreen")->Value(), 1);
}

} // namespace
} // namespace krellix::test
