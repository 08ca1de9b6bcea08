/*
 * Checks the naming rules of the library helpers, then renaming as it runs in the window. Each
 * window test builds on the same small demo folder, made before start(), and types into the tree's
 * label editor. Ending the edit only arms the timer tmrAfterLabelEdit and the rename runs when
 * that fires, so finishEdit waits for the tick before a test looks at the disk, the tree or the
 * messages. Answers to dialogs have to be queued before the edit ends, because a question without
 * one fails the test.
 */
#include "core/library/demonames.h"
#include "core/library/libraryfollower.h"
#include "tests/windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

namespace krellix::test {
namespace {

// The folder keeps its closing slash, so folder and name put together give the path again:
// "clan/week 1/m.dm_83" splits into "clan/week 1/" and "m.dm_83". A path that ends in a slash has
// an empty name.
TEST(Names, SplitPathCutsAtTheLastSeparator)
{
    const struct
    {
        const char *path, *name, *folder;
    } cases[] = {
        {"match.dm_84", "match.dm_84", ""},
        {"clan/match.dm_84", "match.dm_84", "clan/"},
        {"clan/week 1/m.dm_83", "m.dm_83", "clan/week 1/"},
        {"clan/", "", "clan/"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Both start with text no case expects, so an output left unwritten for an empty path
        // fails instead of passing as empty.
        QString name = "stale", folder = "stale";
        library::SplitPath(c.path, name, folder);
        EXPECT_EQ(name, c.name) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
    }
}

// The two rules are independent. The character rule lets "", "." and ".." through, so a rename
// needs further checks to refuse them. The marker rule looks anywhere in the name and minds case:
// "a.dm_84.old" and "x.dm_83y" count as demos, "a.DM_84" does not, and of the .tv_ endings tried
// here .tv_84 is accepted and .tv_83 is not.
TEST(Names, NameRulesForCharactersAndDemoMarkers)
{
    for (const char* forbidden : {"\\", "/", ":", "*", "?", "\"", "<", ">", "|"}) {
        EXPECT_FALSE(library::IsValidFileName(QString("a") + forbidden + "b")) << forbidden;
        EXPECT_FALSE(library::IsValidFileName(forbidden)) << forbidden;
    }
    for (const char* valid : {"", "a.dm_84", " spaced name ", ".", "..", "é.dm_83", "a;b'c"})
        EXPECT_TRUE(library::IsValidFileName(valid)) << valid;

    const struct
    {
        const char* name;
        bool marked;
    } markers[] = {
        {"a.dm_84", true},  {"a.dm_83", true},  {"a.dm_84.old", true}, {"x.dm_83y", true},
        {"a.DM_84", false}, {"a.dm_85", false}, {"a.dm84", false},     {"a", false},
        {".dm_8", false},   {"a.Dm_83", false}, {"a.tv_84", true},     {"a.tv_83", false},
    };
    for (const auto& m : markers)
        EXPECT_EQ(library::HasDemoMarker(m.name), m.marked) << m.name;
}

// Fixture with a demo folder that has a case for each rule: demos with and without a note beside
// them, a nested folder with a demo in it, and names already taken. The helpers drive the real
// label editor, so a test covers the way from the key press to the disk.
class Rename : public WindowWorld
{
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        createFile("game/etpro/demos/top.dm_84", "top");
        createFile("game/etpro/demos/top.dm_84.txt", "top note");
        createFile("game/etpro/demos/taken.dm_84", "taken");
        createFile("game/etpro/demos/taken.dm_84.txt", "taken note");
        createFile("game/etpro/demos/clan/match1.dm_84", "match1");
        createFile("game/etpro/demos/clan/week1/m.dm_83", "m");
        createFile("game/etpro/demos/clan/week1/m.dm_83.txt", "m note");
        createDir("game/etpro/demos/clan/week2");
        // A folder named like a demo and, next, a file without a demo marker. They let a demo be
        // given a name that a folder holds, and a folder a name that a file holds.
        createDir("game/etpro/demos/clan/folder.dm_84");
        createFile("game/etpro/demos/clan/file", "not a demo");
    }

    // Renames as the user does: click, F2, then the new text typed into the label's editor.
    bool renameByTyping(const QString& path, const QString& typed)
    {
        clickNode(path);
        pressKeyOnTree(Qt::Key_F2);
        // The result tells only that the rename's timer fired. A refused rename returns true as
        // well, so callers still have to check the disk and the messages.
        return finishEdit(node(path).Text(), typed);
    }

    // Types over the text of the open label editor and ends the edit with `end` (Enter when
    // none is given); returns once the rename's timer has fired.
    bool finishEdit(const QString& shownText, const QString& typed,
                    const std::function<void()>& end = {})
    {
        // The editor is found by keyboard focus, so nothing else may take the focus between
        // opening the label and this call. If no line edit has it, the test fails here and false
        // is returned, which the callers' ASSERT_TRUE turns into a stop.
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!editor) {
            ADD_FAILURE() << "no label editor is open";
            return false;
        }
        EXPECT_EQ(editor->text(), shownText);
        // The spy has to exist before the edit ends, or a quick tick would go uncounted and the
        // wait below would run out.
        QSignalSpy tick(control<QTimer>("tmrAfterLabelEdit"), &QTimer::timeout);
        // Selecting everything first makes the typed text replace the old name, whatever part of
        // it the editor had selected on opening.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Typing an empty string sends no keys and would leave the old name standing, so the
        // selection is deleted instead.
        if (typed.isEmpty())
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, typed);
        if (end)
            end();
        else
            QTest::keyClick(editor, Qt::Key_Return);
        // qWaitFor keeps handling events, without which the timer could not fire. One tick and a
        // stopped timer afterwards show that ending the edit starts one rename and not a repeating
        // one.
        const bool fired = QTest::qWaitFor([&] { return tick.count() > 0; });
        EXPECT_TRUE(fired) << "the rename never ran";
        EXPECT_EQ(tick.count(), 1);
        EXPECT_FALSE(control<QTimer>("tmrAfterLabelEdit")->isActive());
        return fired;
    }

    // Every file and folder under the demo folder, with each file's content.
    QStringList disk()
    {
        QStringList entries;
        QDirIterator it(demoDir(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // One more than the folder's length also drops the slash after it, so the file
            // top.dm_84 is listed as "top.dm_84=top". With the content in the entry, two lists
            // differ when a file is replaced under the same name too.
            entries << path.mid(demoDir().size() + 1) + "=" + QString::fromUtf8(readFile(path));
        }
        // QDirIterator promises no order, and the lists are compared entry by entry.
        entries.sort();
        return entries;
    }
};

// The rows show that the checks depend on the kind of item. A demo named "." or ".." has only
// allowed characters and is refused for lacking a marker, while for a folder the same names count
// as a directory that exists. A name left as it was is no error and shows nothing.
TEST_F(Rename, RefusalsShowOneMessageAndChangeNothing)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const HeldTexts& texts = window().texts();
    // Titles are compared exactly, the space at the end included. The errInvalidFilename rows
    // expect the title without it.
    const QString plainTitle = "Krellix ";
    const struct
    {
        const char* path;
        QString typed;
        const QString* text; // nullptr: nothing at all is shown
        int flags;
        QString title;
    } cases[] = {
        {"clan/match1.dm_84", "match1.dm_84", nullptr, 0, {}},
        {"clan/match1.dm_84", "a?", &texts.errCharacters, MB_ICONINFORMATION, plainTitle},
        {"clan/week1", "../escaped", &texts.errCharacters, MB_ICONINFORMATION, plainTitle},
        {"clan/week1", "a\\b", &texts.errCharacters, MB_ICONINFORMATION, plainTitle},
        {"clan/match1.dm_84", "a.DM_84", &texts.errInvalidFilename, MB_OK, "Krellix"},
        {"clan/match1.dm_84", "match1", &texts.errInvalidFilename, MB_OK, "Krellix"},
        {"clan/match1.dm_84", ".", &texts.errInvalidFilename, MB_OK, "Krellix"},
        {"clan/match1.dm_84", "..", &texts.errInvalidFilename, MB_OK, "Krellix"},
        {"top.dm_84", "taken.dm_84", &texts.errExistingDemo, MB_ICONINFORMATION, plainTitle},
        {"clan/week1", "week2", &texts.errExistingDirectory, MB_ICONINFORMATION, plainTitle},
        {"clan/week1", ".", &texts.errExistingDirectory, MB_ICONINFORMATION, plainTitle},
        {"clan/week1", "..", &texts.errExistingDirectory, MB_ICONINFORMATION, plainTitle},
        // A name taken by an item of the other kind is left to the rename, which never
        // replaces anything.
        {"clan/match1.dm_84", "folder.dm_84", &texts.errRenaming, MB_ICONINFORMATION, plainTitle},
        {"clan/week1", "file", &texts.errRenaming, MB_ICONINFORMATION, plainTitle},
    };
    // Taken once before the loop. Since no row may change anything, all of them run in the same
    // window and are held against this first state, and a row that did change something would fail
    // the later ones as well.
    const QStringList diskBefore = disk();
    const QStringList treeBefore = treeLines();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " -> " + c.typed.toStdString());
        const TreeNode target = node(c.path);
        // The message list grows over the whole test, so each row counts from the size it finds.
        const qsizetype shown = dialogs.messages().size();
        if (c.text)
            dialogs.answerMessage();
        ASSERT_TRUE(renameByTyping(c.path, c.typed));
        if (c.text) {
            ASSERT_EQ(dialogs.messages().size(), shown + 1);
            const Message& message = dialogs.messages().last();
            // Without this, an unset text and an empty message would compare equal and pass.
            EXPECT_FALSE(c.text->isEmpty());
            EXPECT_EQ(message.text, *c.text);
            EXPECT_EQ(message.flags, c.flags);
            EXPECT_EQ(message.title, c.title);
        } else {
            EXPECT_EQ(dialogs.messages().size(), shown);
        }
        EXPECT_EQ(disk(), diskBefore);
        EXPECT_EQ(treeLines(), treeBefore);
        EXPECT_EQ(node(c.path), target) << "the tree was rebuilt";
        EXPECT_EQ(target.Text(), QString(c.path).section('/', -1)) << "the label changed";
        EXPECT_EQ(current(), c.path);
    }
}

TEST_F(Rename, DemoTakesItsNoteAlongUnlessTheNewNameHasOne)
{
    // Only the note exists, without a demo of that name, so the demo name n.dm_84 is free while
    // the name its note would take is not.
    createFile("game/etpro/demos/clan/week1/n.dm_84.txt", "older note");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);

    // Only the presence of a marker counts: the extension may change.
    ASSERT_TRUE(renameByTyping("top.dm_84", "final.dm_83"));
    EXPECT_FALSE(exists(demoDir() + "/top.dm_84"));
    EXPECT_EQ(readFile(demoDir() + "/final.dm_83"), "top");
    EXPECT_FALSE(exists(demoDir() + "/top.dm_84.txt"));
    EXPECT_EQ(readFile(demoDir() + "/final.dm_83.txt"), "top note");
    EXPECT_EQ(current(), "final.dm_83");
    EXPECT_EQ(selected(), "final.dm_83");
    EXPECT_TRUE(treeLines().contains("final.dm_83 [5]"));

    // The rename goes through although the note cannot follow: the demo becomes n.dm_84,
    // m.dm_83.txt stays behind, and the older note now beside the demo keeps its content.
    ASSERT_TRUE(renameByTyping("clan/week1/m.dm_83", "n.dm_84"));
    EXPECT_EQ(readFile(demoDir() + "/clan/week1/n.dm_84"), "m");
    EXPECT_EQ(readFile(demoDir() + "/clan/week1/m.dm_83.txt"), "m note");
    EXPECT_EQ(readFile(demoDir() + "/clan/week1/n.dm_84.txt"), "older note");
    EXPECT_EQ(current(), "clan/week1/n.dm_84");

    // The edited text is taken as typed, a leading space included.
    ASSERT_TRUE(renameByTyping("clan/match1.dm_84", " match1.dm_84"));
    EXPECT_EQ(readFile(demoDir() + "/clan/ match1.dm_84"), "match1");
    EXPECT_EQ(current(), "clan/ match1.dm_84");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Rename, NamesDifferingOnlyInCaseAreDifferentNames)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_TRUE(renameByTyping("top.dm_84", "TOP.dm_84"));
    ASSERT_TRUE(renameByTyping("clan/week1", "Week1"));
    EXPECT_TRUE(dialogs.messages().isEmpty());
    // The names come from the directory listing, which gives the spelling on disk. An existence
    // check would accept either spelling on a file system that ignores case.
    const QStringList names = QDir(demoDir()).entryList(QDir::Files);
    EXPECT_TRUE(names.contains("TOP.dm_84"));
    EXPECT_FALSE(names.contains("top.dm_84"));
    EXPECT_EQ(readFile(demoDir() + "/TOP.dm_84.txt"), "top note");
    const QStringList folders =
        QDir(demoDir() + "/clan").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_TRUE(folders.contains("Week1"));
    EXPECT_FALSE(folders.contains("week1"));
    EXPECT_EQ(current(), "clan/Week1");
}

TEST_F(Rename, FolderMovesWithEverythingInIt)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    // A folder's name is not held to the demo markers, either way.
    ASSERT_TRUE(renameByTyping("clan/week1", "week 1.dm_84"));
    EXPECT_FALSE(exists(demoDir() + "/clan/week1"));
    EXPECT_EQ(readFile(demoDir() + "/clan/week 1.dm_84/m.dm_83"), "m");
    EXPECT_EQ(readFile(demoDir() + "/clan/week 1.dm_84/m.dm_83.txt"), "m note");
    EXPECT_EQ(current(), "clan/week 1.dm_84");
    EXPECT_EQ(selected(), "clan/week 1.dm_84");
    EXPECT_TRUE(node("clan/week 1.dm_84/m.dm_83"));

    // The parent is renamed after its child, so the path has to hold both changes: what began as
    // clan/week1/m.dm_83 is now team/week 1.dm_84/m.dm_83.
    ASSERT_TRUE(renameByTyping("clan", "team"));
    EXPECT_EQ(readFile(demoDir() + "/team/week 1.dm_84/m.dm_83"), "m");
    EXPECT_EQ(current(), "team");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Rename, MenuEntryEditsTheLabelOfTheItemClicked)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    // This leaves another item current before the right click. If the menu entry edited the
    // earlier item, the editor would show "top.dm_84" and finishEdit's check of the shown text
    // would fail.
    clickNode("top.dm_84");
    clickNode("clan/week1", Qt::RightButton);
    QMenu* menu = control<QMenu>("mnuFile");
    ASSERT_TRUE(menu->isVisible());
    control<QAction>("mnuRename")->trigger();
    // trigger() does not close the menu as a click on the entry would, so it is hidden by hand
    // before keys are sent to the label editor.
    menu->hide();
    ASSERT_TRUE(finishEdit("week1", "week one"));
    EXPECT_EQ(readFile(demoDir() + "/clan/week one/m.dm_83"), "m");
    EXPECT_EQ(current(), "clan/week one");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(Rename, ClickThatEndsTheEditLeavesTheClickedItemAlone)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const struct
    {
        const char* edited;
        const char* typed;
        const char* clicked;
        const char* renamed;
    } cases[] = {
        {"top.dm_84", "final.dm_84", "taken.dm_84", "final.dm_84"},
        {"clan/match1.dm_84", "won.dm_84", "clan/week1", "clan/won.dm_84"},
    };
    // The edit ends by a click on another item instead of Enter, so the click lands before the
    // timer fires. The rename must still go to the edited item, and that item, not the clicked
    // one, is current afterwards.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edited);
        const QStringList clickedBefore = QDir(demoDir() + "/" + c.clicked).entryList();
        clickNode(c.edited);
        pressKeyOnTree(Qt::Key_F2);
        ASSERT_TRUE(
            finishEdit(QString(c.edited).section('/', -1), c.typed, [&] { clickNode(c.clicked); }));
        EXPECT_FALSE(exists(demoDir() + "/" + c.edited));
        EXPECT_TRUE(exists(demoDir() + "/" + c.renamed));
        EXPECT_TRUE(exists(demoDir() + "/" + c.clicked));
        // For the folder row this compares what the folder holds. A demo has no entries to list,
        // so for taken.dm_84 the content read after the loop decides.
        EXPECT_EQ(QDir(demoDir() + "/" + c.clicked).entryList(), clickedBefore);
        EXPECT_EQ(current(), c.renamed);
    }
    EXPECT_EQ(readFile(demoDir() + "/final.dm_84.txt"), "top note");
    EXPECT_EQ(readFile(demoDir() + "/taken.dm_84"), "taken");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

// The rename is for the item the editor opened on: when another program renames, replaces or
// removes it while the user types, nothing is renamed and the user is told.
TEST_F(Rename, ActsOnTheItemEditedNotOnWhatHasItsNameWhenTheEditEnds)
{
    const struct
    {
        const char* path;
        const char* otherProgram; // %1: the path
        const char* typed;
        bool renamed;
    } cases[] = {
        {"top.dm_84", "mv %1 kept_by_other.dm_84; printf radar > %1", "mine.dm_84", false},
        {"taken.dm_84", "rm %1; printf radar > %1", "mine.dm_84", false},
        {"clan/match1.dm_84", "rm %1", "mine.dm_84", false},
        {"clan/week2", "mv %1 clan/week2_kept_by_other; mkdir %1", "mine", false},
        // The edited file written to, and another one renamed: it is still the one edited.
        {"clan/week1/m.dm_83", "printf more >> %1; mv clan/file clan/file2", "mine.dm_83", true},
    };
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The absolute path serves the checks and the expected message, while the shell commands
        // get the path relative to the demo folder.
        const QString path = demoDir() + "/" + c.path;
        const QString name = QString(c.path).section('/', -1);
        const QString renamed = QFileInfo(path).path() + "/" + c.typed;
        const qsizetype told = dialogs.messages().size();
        clickNode(c.path);
        pressKeyOnTree(Qt::Key_F2);
        // The change is noticed while the name is being edited.
        QSignalSpy noticed(&services().follower(), &library::LibraryFollower::changed);
        // arg() fills in every %1, so the first row runs "mv top.dm_84 kept_by_other.dm_84; printf
        // radar > top.dm_84": the edited demo lives on under another name and a different file has
        // taken its place.
        otherProgram(QString(c.otherProgram).arg(c.path));
        EXPECT_TRUE(noticed.wait(library::LibraryFollower::LatestMs));
        if (!c.renamed)
            dialogs.answerMessage();
        // The name passed here is the old one, so this also checks that noticing the change
        // neither closed the open editor nor altered its text.
        ASSERT_TRUE(finishEdit(name, c.typed));
        if (c.renamed) {
            // The demo held "m" and the other program appended "more", so the content shows that
            // the file written to is the one renamed.
            EXPECT_EQ(readFile(renamed), "mmore");
            EXPECT_FALSE(exists(path));
            EXPECT_EQ(dialogs.messages().size(), told);
        } else {
            EXPECT_FALSE(exists(renamed)) << "renamed anyway";
            ASSERT_EQ(dialogs.messages().size(), told + 1);
            EXPECT_EQ(dialogs.messages().last().text, window().texts().errItemChanged.arg(path));
            EXPECT_EQ(dialogs.messages().last().flags, MB_ICONINFORMATION);
        }
        settleFollowing();
    }
    // The new files stay under the names the other program gave them, and the moved demo keeps its
    // content. The note of top.dm_84 has not moved either, as it goes along only with a rename
    // that takes place.
    EXPECT_EQ(readFile(demoDir() + "/top.dm_84"), "radar");
    EXPECT_EQ(readFile(demoDir() + "/kept_by_other.dm_84"), "top");
    EXPECT_EQ(readFile(demoDir() + "/top.dm_84.txt"), "top note") << "the note followed";
    EXPECT_EQ(readFile(demoDir() + "/taken.dm_84"), "radar");
    EXPECT_TRUE(QFileInfo(demoDir() + "/clan/week2_kept_by_other").isDir());
    EXPECT_TRUE(node("kept_by_other.dm_84")) << "the tree did not follow the disk";
}

TEST_F(Rename, EmptyEditAsksForTheNameInAnInputBox)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    // The answer is trimmed, unlike text typed into the label, which keeps its spaces. The first
    // three rows leave the demo alone, so each row can start from match1.dm_84; the renaming row
    // has to stay last.
    const struct
    {
        QString answer; // the input box answers empty on cancel
        const char* renamedTo;
    } cases[] = {
        {"", nullptr},
        {"    ", nullptr},
        {" match1.dm_84 ", nullptr}, // trimmed, the item's own name
        {"  renamed.dm_84  ", "clan/renamed.dm_84"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        const QStringList diskBefore = disk();
        dialogs.answerInput(c.answer);
        ASSERT_TRUE(renameByTyping("clan/match1.dm_84", ""));
        ASSERT_FALSE(dialogs.inputPrompts().isEmpty());
        EXPECT_EQ(dialogs.inputPrompts().last(), window().texts().errValidFileName);
        EXPECT_EQ(dialogs.inputTitles().last(), window().texts().itmRename);
        EXPECT_EQ(dialogs.inputDefaults().last(), "match1.dm_84");
        if (c.renamedTo) {
            EXPECT_EQ(readFile(demoDir() + "/" + c.renamedTo), "match1");
            EXPECT_EQ(current(), c.renamedTo);
        } else {
            EXPECT_EQ(disk(), diskBefore);
            EXPECT_EQ(current(), "clan/match1.dm_84");
        }
    }
    // One prompt for each row: a blank answer ends the rename and does not bring the question up
    // again.
    EXPECT_EQ(dialogs.inputPrompts().size(), 4);
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

} // namespace
} // namespace krellix::test
