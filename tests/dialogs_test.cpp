/*
 * Tests the dialogs at two levels. BrowseForFolder and OpenFileDialog are first run against
 * ScriptedDialogs, which gives prepared answers and keeps the requests it got, so that both the
 * translation of the arguments and the form of the result can be checked. The other tests open
 * real Qt dialogs through QtDialogs. Such a call blocks until its dialog closes, so the test first
 * calls whenModal(), whose timer fires inside the dialog's event loop, checks what is shown and
 * answers it; then the blocked call returns the result to the test. The translation and progress
 * tests do without whenModal(), as nothing blocks there.
 */
#include "sys/commondialogs.h"
#include "tests/scripteddialogs.h"
#include "toolkit/folderbrowser.h"
#include "toolkit/qtdialogs.h"
#include "toolkit/qttranslations.h"
#include "toolkit/timerangedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <functional>

#include <gtest/gtest.h>

namespace krellix::test {
namespace {

// Name and pattern, each ended by a NUL. The NULs are added as QChar(0) because a NUL inside a
// plain literal would end the text when it is converted.
const QString ConfigFilter = QStringLiteral("Config files") + QChar(0) + "*.cfg" + QChar(0);
// The line break is CR LF on purpose: the request carries it unchanged, while the Qt dialogs are
// expected to show a plain "\n".
const QString TwoLineTitle = QStringLiteral("Choose the game directory\r\nfor example: /opt/et");

// Hands the modal dialog of the given kind to `act` once it is open, while `scope` lives. A
// dialog that `act` leaves open, or a timeout, fails the test and closes the window, so a
// failing test cannot hang.
template <typename Dialog>
void whenModal(QObject* scope, const std::function<void(Dialog*)>& act,
               QDeadlineTimer deadline = QDeadlineTimer(5000))
{
    // The timer belongs to `scope`, so a poll still waiting when the test ends goes away with it.
    // `act` and `deadline` are copied, since this function has returned long before the timer
    // fires.
    QTimer::singleShot(10, scope, [scope, act, deadline] {
        // The cast gives null both when no modal window is open yet and when the open one is of
        // another kind; both are tried again until the deadline.
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            act(dialog);
            // The dialog still exists even if `act` closed it: this code runs inside the dialog's
            // event loop, and the blocked call cannot return before it ends.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog was left open";
                dialog->close();
            }
            return;
        }
        // Passes on the same deadline and does not start a new one, so the polls every 10 ms
        // together last 5 seconds, counted from the first call and not from the opening of the
        // dialog.
        if (!deadline.hasExpired())
            return whenModal<Dialog>(scope, act, deadline);
        ADD_FAILURE() << "no modal " << Dialog::staticMetaObject.className() << " appeared";
        // Whatever else is open has to go as well, or the call that opened it would block the test
        // for good.
        if (QWidget* other = QApplication::activeModalWidget())
            other->close();
    });
}

// Restores the process's current directory, which a chosen file changes.
class CurrentDirectoryGuard
{
public:
    // Runs on every way out of the test, also when an ASSERT leaves it early.
    ~CurrentDirectoryGuard() { QDir::setCurrent(saved_); }

private:
    // Read when the guard is made, so the guard must stand before the call that may change the
    // folder.
    QString saved_ = QDir::currentPath();
};

TEST(BrowseForFolder, ResultFormsAndRequest)
{
    struct Case
    {
        // No value means that the user cancelled, which comes back as the word "cancel". An empty
        // text is an answer of its own and stays empty. A text with a NUL inside ends there:
        // "/opt/et", NUL, "rest of the buffer" gives "/opt/et".
        std::optional<QString> answer;
        QString result;
    };
    const Case cases[] = {
        {std::nullopt, "cancel"},
        {QString(), ""},
        {"/opt/et", "/opt/et"},
        {"/", "/"},
        {QStringLiteral("/opt/et") + QChar(0) + "rest of the buffer", "/opt/et"},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that exactly one request is on record afterwards.
        ScriptedDialogs dialogs;
        dialogs.answerFolder(c.answer);
        EXPECT_EQ(BrowseForFolder(TwoLineTitle, "/opt", CSIDL_DRIVES, 0x10, dialogs, ""), c.result);
        ASSERT_EQ(dialogs.folderRequests().size(), 1);
        const FolderBrowseRequest& request = dialogs.folderRequests().constFirst();
        EXPECT_EQ(request.title, TwoLineTitle);
        EXPECT_EQ(request.initialFolder, "/opt");
        EXPECT_EQ(request.rootPath, "/");
        // The caller's flags are kept and BIF_STATUSTEXT is added to them.
        EXPECT_EQ(request.flags, 0x10 | BIF_STATUSTEXT);
    }
}

TEST(OpenFileDialog, CancelGivesTheEmptyText)
{
    ScriptedDialogs dialogs;
    dialogs.answerOpenFile("");
    CurrentDirectoryGuard guard;
    const QString before = QDir::currentPath();
    // A cancel gives a text without the closing NUL that a chosen file has, and leaves the current
    // folder alone.
    EXPECT_EQ(OpenFileDialog("Choose", ConfigFilter, 0x1004, "/", dialogs), "");
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(OpenFileDialog, ChosenFileComesBackWholeWithItsNulAndBecomesTheCurrentFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // Longer than any fixed-size name buffer would hold.
    const QString folder =
        temp.path() + "/" + QString(100, u'f') + "/" + QString(100, u'g') + "/" + QString(60, u'h');
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString chosen = folder + "/cam.cfg";
    // The three folders with their slashes take 101 + 101 + 61 = 263 characters and "/cam.cfg" 8
    // more, so the limit is passed however short the temporary path is. Each single name stays
    // short enough for the file system.
    ASSERT_GT(chosen.size(), 254);

    ScriptedDialogs dialogs;
    dialogs.answerOpenFile(chosen);
    // Declared after `temp` and so destroyed before it: the process leaves the chosen folder
    // before that is deleted.
    CurrentDirectoryGuard guard;
    const QString result =
        OpenFileDialog("Choose a config", ConfigFilter, 0x1004, "/start/here", dialogs);
    // The NUL is part of the result, so callers that need the bare path have to take it off.
    EXPECT_EQ(result, chosen + QChar(0));
    EXPECT_EQ(QDir::currentPath(), folder);

    ASSERT_EQ(dialogs.openFileRequests().size(), 1);
    const OpenFileRequest& request = dialogs.openFileRequests().constFirst();
    EXPECT_EQ(request.title, "Choose a config");
    // The filter text is split at its NULs into the name and the pattern, and neither keeps one.
    EXPECT_EQ(request.filterName, "Config files");
    EXPECT_EQ(request.pattern, "*.cfg");
    EXPECT_EQ(request.initialDirectory, "/start/here");
    // The 0x1004 passed in arrives as these two flags.
    EXPECT_EQ(request.flags, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
}

TEST(QtDialogs, MessageBoxShowsIconButtonsAndAnswers)
{
    enum Action
    {
        PressEscape,
        ClickYes,
        ClickOk
    };
    struct Case
    {
        int flags;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        Action action;
        int answer;
    };
    // Escape answers No where there is a No button and OK where OK is the only button. An icon
    // flag without a button flag gives a box with OK alone.
    const Case cases[] = {
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         PressEscape, IDNO},
        {MB_YESNO | MB_ICONQUESTION, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         ClickYes, IDYES},
        {MB_ICONWARNING, QMessageBox::Warning, QMessageBox::Ok, ClickOk, IDOK},
        {MB_ICONINFORMATION, QMessageBox::Information, QMessageBox::Ok, PressEscape, IDOK},
        {MB_OK, QMessageBox::NoIcon, QMessageBox::Ok, ClickOk, IDOK},
    };
    QtDialogs dialogs;
    QObject scope;
    for (const Case& c : cases) {
        // Set up before messageBox(), which does not return until the box is closed. Holding `c`
        // by reference is fine for the same reason: the box is gone before the loop moves on.
        whenModal<QMessageBox>(&scope, [&c](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Krellix : Error");
            EXPECT_EQ(box->text(), "First line\nsecond line");
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->standardButtons(), c.buttons);
            if (c.action == PressEscape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.action == ClickYes ? QMessageBox::Yes : QMessageBox::Ok)->click();
        });
        EXPECT_EQ(dialogs.messageBox("First line\r\nsecond line", c.flags, "Krellix : Error"),
                  c.answer)
            << "flags " << c.flags;
    }
}

TEST(QtDialogs, ChoiceShowsItsButtonsAndBoxAndGivesTheButtonAndTheTick)
{
    const ChoiceRequest request{"Take it in?\r\nIt is elsewhere.",
                                "Krellix : Open",
                                {"Copy", "Move"},
                                "Cancel",
                                "Every time"};
    QtDialogs dialogs;
    QObject scope;
    // Finds a button by its caption. If there is none, the failure is recorded and the first
    // button returned, so that the click that follows still closes the box and the test goes on.
    const auto button = [](QMessageBox* box, const QString& caption) {
        for (QAbstractButton* b : box->buttons())
            if (b->text() == caption)
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return box->buttons().constFirst();
    };
    whenModal<QMessageBox>(&scope, [&](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "Krellix : Open");
        EXPECT_EQ(box->text(), "Take it in?\nIt is elsewhere.");
        // The two choices and the cancel button; the first choice is the default.
        EXPECT_EQ(box->buttons().size(), 3);
        EXPECT_EQ(box->defaultButton(), button(box, "Copy"));
        // A failed ASSERT leaves just this lambda; whenModal() then finds the box open and closes
        // it.
        ASSERT_NE(box->checkBox(), nullptr);
        EXPECT_EQ(box->checkBox()->text(), "Every time");
        box->checkBox()->setChecked(true);
        button(box, "Move")->click();
    });
    ChoiceAnswer answer = dialogs.askChoice(request);
    // The answer is the position in the request's list of choices, counted from 0, so "Move" is 1.
    // The cancel button has no position there and gives -1.
    EXPECT_EQ(answer.choice, 1);
    EXPECT_TRUE(answer.kept);

    // Escape cancels, and a cancel keeps nothing however the box is ticked.
    whenModal<QMessageBox>(&scope, [](QMessageBox* box) {
        box->checkBox()->setChecked(true);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    answer = dialogs.askChoice(request);
    EXPECT_EQ(answer.choice, -1);
    EXPECT_FALSE(answer.kept);
}

TEST(QtDialogs, InputBoxGivesTheTypedTextOrTheEmptyTextOnCancel)
{
    QtDialogs dialogs;
    QObject scope;
    whenModal<QInputDialog>(&scope, [](QInputDialog* input) {
        EXPECT_EQ(input->windowTitle(), "Krellix : Rename");
        EXPECT_EQ(input->labelText(), "New name:\nno slashes");
        EXPECT_EQ(input->textValue(), "match.dm_84");
        // Replaces the suggested text, so the result shows that what stands in the box is returned
        // and not the suggestion.
        input->findChild<QLineEdit*>()->setText("final.dm_84");
        input->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(dialogs.inputBox("New name:\r\nno slashes", "Krellix : Rename", "match.dm_84"),
              "final.dm_84");

    whenModal<QInputDialog>(&scope,
                            [](QInputDialog* input) { QTest::keyClick(input, Qt::Key_Escape); });
    // The suggestion still stands in the box when it is cancelled, but must not come back as if it
    // had been accepted.
    EXPECT_EQ(dialogs.inputBox("New name:", "Krellix : Rename", "match.dm_84"), "");
}

TEST(QtDialogs, FolderBrowserShowsTitleAndStatusAndReturnsTheChoice)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString initial = temp.path() + "/etmain";
    const QString chosen = temp.path() + "/My Games";
    // Both folders must exist before the browser opens: the file system model gives no valid index
    // for a path that is not there, and the selections below would do nothing.
    ASSERT_TRUE(QDir().mkpath(initial));
    ASSERT_TRUE(QDir().mkpath(chosen));

    QtDialogs dialogs;
    QObject scope;
    whenModal<QDialog>(&scope, [&](QDialog* browser) {
        EXPECT_EQ(browser->windowTitle(), "Find Directory");
        EXPECT_EQ(browser->findChild<QLabel*>("titleLabel")->text(),
                  "Choose the game directory\nfor example: /opt/et");
        auto* status = browser->findChild<QLabel*>("statusLine");
        auto* tree = browser->findChild<QTreeView*>("folderTree");
        auto* model = qobject_cast<QFileSystemModel*>(tree->model());
        ASSERT_TRUE(model);
        EXPECT_EQ(status->text(), initial);
        // The home folder is open in the tree from the start, although the browser was sent to
        // another folder.
        EXPECT_TRUE(tree->isExpanded(model->index(QDir::homePath())));

        tree->setCurrentIndex(model->index("/"));
        EXPECT_EQ(status->text(), "/");
        tree->setCurrentIndex(model->index(chosen));
        EXPECT_EQ(status->text(), chosen);
        // Without a current item the status line keeps the last path. The choice is then made
        // again, so that OK has an item to return.
        tree->setCurrentIndex(QModelIndex()); // an item without a path
        EXPECT_EQ(status->text(), chosen);
        tree->setCurrentIndex(model->index(chosen));
        browser->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(dialogs.browseForFolder({TwoLineTitle, initial, "/", BIF_STATUSTEXT}), chosen);

    whenModal<QDialog>(&scope, [](QDialog* browser) { QTest::keyClick(browser, Qt::Key_Escape); });
    // Runs the cancel through both levels: the real dialog gives no folder, and BrowseForFolder
    // turns that into its word for it.
    EXPECT_EQ(BrowseForFolder(TwoLineTitle, "", CSIDL_DRIVES, 0, dialogs, ""), "cancel");
}

TEST(QtDialogs, QtsOwnTextsSpeakTheLanguageOfTheInstalledTranslation)
{
    // A language without a translation gives null.
    EXPECT_EQ(installQtTranslations("xx"), nullptr);
    const FolderBrowseRequest request{"Choose", {}, "/", BIF_STATUSTEXT};
    // Builds a new browser at each call, because a widget made earlier would keep the texts it was
    // given then. It is never shown, so nothing blocks.
    const auto shownTexts = [&] {
        FolderBrowser browser(request);
        auto* buttons = browser.findChild<QDialogButtonBox*>();
        return QStringList{browser.windowTitle(), buttons->button(QDialogButtonBox::Ok)->text(),
                           buttons->button(QDialogButtonBox::Cancel)->text()};
    };

    QTranslator* french = installQtTranslations("fr");
    ASSERT_NE(french, nullptr) << "Qt's translations (qt6-translations-l10n) are not installed";
    EXPECT_EQ(shownTexts(), QStringList({"Chercher dans le dossier", "OK", "Annuler"}));
    // The test owns the translator. Destroying a QTranslator also takes it out of the application,
    // so the next browser speaks English again.
    delete french;
    EXPECT_EQ(shownTexts(), QStringList({"Find Directory", "OK", "Cancel"}));
}

TEST(QtDialogs, OpenFileDialogRefusesAMissingNameAndReturnsTheChosenFile)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QFile config(temp.path() + "/cam.cfg");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.close();

    QtDialogs dialogs;
    QObject scope;
    whenModal<QFileDialog>(&scope, [&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Choose a config");
        // Name and pattern are joined into the one text that Qt expects, with the pattern in
        // brackets.
        EXPECT_EQ(dialog->nameFilters(), QStringList{"Config files (*.cfg)"});
        EXPECT_EQ(dialog->directory().absolutePath(), temp.path());
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        // These are the object names inside Qt's own file dialog. A native dialog of the desktop
        // has no such children, and the ASSERT below would fail.
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(name && buttons);
        QPushButton* open = buttons->button(QDialogButtonBox::Open);

        // The dialog itself refuses a name that does not exist.
        name->setText("missing.cfg");
        EXPECT_FALSE(open->isEnabled());
        // A bare name is looked up in the folder shown, where the test made this file; the result
        // is nevertheless the full path.
        name->setText("cam.cfg");
        EXPECT_TRUE(open->isEnabled());
        open->click();
    });
    const QString result = dialogs.openFile({"Choose a config", "Config files", "*.cfg",
                                             temp.path(), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY});
    EXPECT_EQ(result, temp.path() + "/cam.cfg");
}

TEST(QtDialogs, ProgressShowsAfterHalfASecondCountsBytesBeyondIntAndReportsCancel)
{
    QWidget window;
    QtDialogs dialogs(&window);
    // More than an int holds (2,147,483,647), while QProgressDialog counts in int, so the bytes
    // have to be scaled to the bar.
    const qint64 total = 5'000'000'000;
    auto progress = dialogs.beginProgress("Copying", total);
    // advance() takes the bytes done so far and not the step since the last call: one fifth here,
    // then two, then four.
    EXPECT_TRUE(progress->advance(total / 5));
    EXPECT_EQ(window.findChild<QProgressDialog*>(), nullptr) << "shown before half a second";
    // Sleeping runs no event loop, so the dialog found below was made by the advance() call after
    // the pause and not by a timer.
    QThread::msleep(600);
    EXPECT_TRUE(progress->advance(total / 5 * 2));
    auto* dialog = window.findChild<QProgressDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(progress->advance(total / 5 * 4));
    // Four fifths of the bytes must show as four fifths of the bar: 800 if the maximum were 1000.
    EXPECT_EQ(dialog->value(), dialog->maximum() / 5 * 4);
    dialog->cancel();
    // Once cancelled, the answer is false even for the call that reports all bytes as done.
    EXPECT_FALSE(progress->advance(total));
}

// OK opens only on a stretch that lies within the recording; what was typed comes back.
TEST(QtDialogs, TimeRangeDialogShowsMinutesAndSecondsAndAcceptsOnlyAStretchWithin)
{
    QtDialogs dialogs;
    QObject scope;
    TimeRangeRequest request;
    request.title = "Krellix : Cut";
    request.prompt = "The part to keep:";
    request.fromLabel = "From";
    request.toLabel = "To";
    // Times are in milliseconds: 5000 shows as "0:05", 14000 as "0:14", and the recording's length
    // of 80000 as "1:20".
    request.fromMs = 5000;
    request.toMs = 14000;
    request.lengthMs = 80000;
    // Gives the text beside each box, here whole seconds, so the test can see which time it was
    // called with.
    request.note = [](qint64 ms) { return QStringLiteral("%1 s").arg(ms / 1000); };
    request.fromAfterTo = "From first.";
    // The placeholder is filled with the recording's length, written like the times in the boxes.
    request.pastTheEnd = "It ends at %1.";
    whenModal<TimeRangeDialog>(&scope, [](TimeRangeDialog* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Krellix : Cut");
        EXPECT_EQ(dialog->findChild<QLabel*>("lblTimeRangePrompt")->text(), "The part to keep:");
        auto* from = dialog->findChild<QLineEdit*>("txtFrom");
        auto* to = dialog->findChild<QLineEdit*>("txtTo");
        EXPECT_EQ(from->text(), "0:05");
        EXPECT_EQ(to->text(), "0:14");
        // Beside each time what else tells it, following what is typed.
        auto* fromNote = dialog->findChild<QLabel*>("lblFromNote");
        EXPECT_EQ(fromNote->text(), "5 s");
        EXPECT_EQ(dialog->findChild<QLabel*>("lblToNote")->text(), "14 s");
        QPushButton* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        EXPECT_TRUE(ok->isEnabled());
        // A closed OK says why, unless the box shows a time still being typed.
        auto* why = dialog->findChild<QLabel*>("lblTimeRangeProblem");
        // The bounds are tried from both sides: "1:21" is one second past the end, while "1:20" is
        // the end itself and allowed. From and to must differ, so "0:14" twice is refused. The
        // accepted pair stands last because the checks after the loop go on from it.
        const struct
        {
            const char* from;
            const char* to;
            bool accepted;
            const char* why;
        } edits[] = {
            {"0:05", "1:21", false, "It ends at 1:20."}, // past the end
            {"0:14", "0:14", false, "From first."},      // no stretch
            {"0:20", "0:14", false, "From first."},      // backwards
            {"0:05", "1:", false, ""},                   // not yet a time
            {"", "0:14", false, ""},                     // none
            {"1:00", "1:20", true, ""},                  // to the very end
        };
        for (const auto& edit : edits) {
            from->setText(edit.from);
            to->setText(edit.to);
            EXPECT_EQ(ok->isEnabled(), edit.accepted) << edit.from << " " << edit.to;
            EXPECT_EQ(why->text(), edit.why) << edit.from << " " << edit.to;
            // The label is hidden while it has nothing to say.
            EXPECT_EQ(why->isVisible(), !why->text().isEmpty()) << edit.from << " " << edit.to;
        }
        // The last edit put "1:00" in the box, which is 60000 ms and so 60 s.
        EXPECT_EQ(fromNote->text(), "60 s");
        // Letters never reach the box.
        QTest::keyClicks(from, "x");
        EXPECT_EQ(from->text(), "1:00");
        // Not a whole time, so there is nothing for the note to tell and it goes empty. The box
        // then gets its valid time back, since a closed OK would ignore the click.
        to->setText("1:3");
        EXPECT_EQ(dialog->findChild<QLabel*>("lblToNote")->text(), "");
        to->setText("1:20");
        ok->click();
    });
    // "1:00" and "1:20" come back as 60000 and 80000 ms, the typed times and not the 5000 and
    // 14000 of the request.
    EXPECT_EQ(dialogs.chooseTimeRange(request), (cut::TimeRange{60000, 80000}));

    whenModal<TimeRangeDialog>(
        &scope, [](TimeRangeDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // A cancel gives no range at all, not the one that was suggested.
    EXPECT_EQ(dialogs.chooseTimeRange(request), std::nullopt);
}

} // namespace
} // namespace krellix::test
