/*
 * Checks the duplicate and delete commands of the demo tree against real files in a demo folder
 * and a trash folder. Each test starts the window, clicks a node, triggers a command and then
 * compares the disk, the tree, the selection and the recorded messages. Answers to message boxes
 * are queued before the command that opens them and are used in that order, so a command with two
 * boxes needs two answers. Recorded messages add up over a test, which is why loops look at the
 * last one or count from an earlier total. A parameterised suite at the end covers the cases where
 * the shell itself fails.
 */
#include "tests/windowfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <unistd.h>

#include <string>

namespace krellix::test {
namespace {

// Holds the demo folder the tests share: a demo and a folder with a demo in it, both with notes,
// and a deeper folder without one. Each file has different content, so reading a file back also
// tells which one it was.
class DuplicateDelete : public WindowWorld
{
protected:
    void SetUp() override
    {
        // The base sets up first, since the files below are created through its helpers.
        WindowWorld::SetUp();
        createFile("game/etpro/demos/top.dm_84", "top");
        createFile("game/etpro/demos/top.dm_84.txt", "top note");
        createFile("game/etpro/demos/clan/week1/m.dm_83", "m");
        createFile("game/etpro/demos/clan/week1/m.dm_83.txt", "m note");
        createFile("game/etpro/demos/clan/week1/deeper/d.dm_84", "d");
    }

    // Fires the action directly, without opening the context menu it belongs to.
    void trigger(const char* entry) { control<QAction>(entry)->trigger(); }
    // Takes the bare name, because the trash keeps an item without its folder: "clan/week1" is
    // looked for as "week1".
    QString trashed(const QString& name) { return dataHome() + "/Trash/files/" + name; }

    // The delete question exactly as the user must see it.
    void expectDeleteQuestion(const Message& message, const QString& kind, const QString& path)
    {
        const HeldTexts& texts = window().texts();
        // Built from the loaded texts, so the check holds for whatever wording the language file
        // gives. The path shown is the full one, on a line of its own after the question.
        EXPECT_EQ(message.text, texts.itmDelete + " " + kind + " ?\r\n" + demoDir() + "/" + path);
        EXPECT_EQ(message.title, "Krellix : " + texts.itmDeletion);
        EXPECT_EQ(message.flags, MB_YESNO | MB_ICONQUESTION);
    }
};

TEST_F(DuplicateDelete, DuplicateCopiesBesideTheItemAndSelectsTheCopy)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const QString prefix = window().texts().itmCopy + " ";
    // The expected names below come from this same text. An empty one would make both sides agree
    // on a bare space as the prefix, and the checks would still pass.
    ASSERT_FALSE(window().texts().itmCopy.isEmpty());

    clickNode("top.dm_84");
    trigger("mnuDuplicate");
    EXPECT_EQ(readFile(demoDir() + "/" + prefix + "top.dm_84"), "top");
    EXPECT_FALSE(exists(demoDir() + "/" + prefix + "top.dm_84.txt")) << "the note was copied";
    EXPECT_EQ(readFile(demoDir() + "/top.dm_84"), "top");
    EXPECT_EQ(current(), prefix + "top.dm_84");
    EXPECT_EQ(selected(), prefix + "top.dm_84");
    EXPECT_TRUE(treeLines().contains(prefix + "top.dm_84 [4]")) << "a copy starts without a note";

    // Unlike a single demo, whose note is not copied, a folder is copied whole: the notes and
    // subfolders in it come along.
    clickNode("clan/week1");
    trigger("mnuDuplicate");
    const QString copy = demoDir() + "/clan/" + prefix + "week1";
    EXPECT_EQ(readFile(copy + "/m.dm_83"), "m");
    EXPECT_EQ(readFile(copy + "/m.dm_83.txt"), "m note");
    EXPECT_EQ(readFile(copy + "/deeper/d.dm_84"), "d");
    EXPECT_EQ(readFile(demoDir() + "/clan/week1/deeper/d.dm_84"), "d");
    EXPECT_EQ(current(), "clan/" + prefix + "week1");
    EXPECT_EQ(selected(), "clan/" + prefix + "week1");
    EXPECT_TRUE(dialogs.messages().isEmpty());
}

TEST_F(DuplicateDelete, DuplicateNeverOverwritesAnExistingCopy)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const QString copyName = window().texts().itmCopy + " top.dm_84";
    // Other content than the original's "top", so the read at the end can tell an untouched copy
    // from an overwritten one.
    createFile(demoDir() + "/" + copyName, "older copy");

    clickNode("top.dm_84");
    dialogs.answerMessage(); // the shell's own word on the clash, not the program's
    trigger("mnuDuplicate");
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages()[0].text.contains(copyName))
        << dialogs.messages()[0].text.toStdString();
    EXPECT_EQ(readFile(demoDir() + "/" + copyName), "older copy");
    // The selection moves to the item that has the copy's name even though nothing was copied.
    EXPECT_EQ(current(), copyName);
}

TEST_F(DuplicateDelete, CopyPrefixCannotLeadOutOfTheFolder)
{
    // A language file whose prefix holds a path separator must not place copies elsewhere.
    QByteArray language = readFile(programDir() + "/language.lng");
    // Puts the separators in front of the existing text, and before the start, so that the window
    // loads the changed prefix.
    language.replace("itmCopy=", "itmCopy=../../outside");
    createFile(programDir() + "/language.lng", language);
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    ASSERT_TRUE(window().texts().itmCopy.startsWith("../../outside"));

    // Two levels deep on purpose: from clan/week1, "../../outside" leads back to the demo folder
    // itself, so a stray copy would show up in the first listing below. The second listing covers
    // the folder above.
    clickNode("clan/week1/m.dm_83");
    dialogs.answerMessage();
    trigger("mnuDuplicate");
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages()[0].text, window().texts().errCharacters);
    EXPECT_EQ(dialogs.messages()[0].title, "Krellix ");
    EXPECT_EQ(dialogs.messages()[0].flags, MB_ICONINFORMATION);
    EXPECT_EQ(QDir(demoDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"clan", "top.dm_84", "top.dm_84.txt"}));
    EXPECT_EQ(QDir(modDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"demos"});
    // The refusal leaves the original selected, in contrast to a name clash, which selects the
    // existing copy.
    EXPECT_EQ(current(), "clan/week1/m.dm_83");
}

TEST_F(DuplicateDelete, DeleteAsksThenSendsTheItemToTheTrash)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    const HeldTexts& texts = window().texts();
    const struct
    {
        const char* path;
        const char* name;
        // A reference into the window's texts, so the table must not outlive them.
        const QString& kind;
    } cases[] = {
        {"top.dm_84", "top.dm_84", texts.itmDemo},
        {"clan/week1", "week1", texts.itmDir},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        dialogs.answerMessage(IDYES);
        clickNode(c.path);
        trigger("mnuDelete");
        // Stops here if no question came, since last() needs a non-empty list.
        ASSERT_FALSE(dialogs.messages().isEmpty());
        expectDeleteQuestion(dialogs.messages().last(), c.kind, c.path);
        EXPECT_FALSE(exists(demoDir() + "/" + c.path));
        EXPECT_TRUE(exists(trashed(c.name))) << "not in the trash, so not restorable";
        EXPECT_FALSE(node(c.path));
        // No neighbour becomes current after a deletion. The commands tried after the loop rely on
        // this.
        EXPECT_FALSE(window().CurrentNode());
        EXPECT_EQ(selected(), "");
    }
    EXPECT_EQ(readFile(trashed("week1") + "/m.dm_83"), "m");
    // The note stays behind.
    EXPECT_EQ(readFile(demoDir() + "/top.dm_84.txt"), "top note");
    EXPECT_EQ(dialogs.messages().size(), 2);

    // With no current item every command here does nothing, the Delete key included.
    const QStringList treeBefore = treeLines();
    trigger("mnuDuplicate");
    trigger("mnuDelete");
    pressKeyOnTree(Qt::Key_Delete);
    // Still the two questions from the loop, so none of the three commands asked anything.
    EXPECT_EQ(dialogs.messages().size(), 2);
    EXPECT_EQ(treeLines(), treeBefore);
    EXPECT_EQ(QDir(demoDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"clan", "top.dm_84.txt"}));
}

TEST_F(DuplicateDelete, DeleteKeyAsksTheSameAndNoKeepsEverything)
{
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    clickNode("clan/week1/m.dm_83");
    // Kept to compare with the node found after the answer: equal content would not be enough, it
    // has to be the same node.
    const TreeNode before = node("clan/week1/m.dm_83");
    dialogs.answerMessage(IDNO);
    pressKeyOnTree(Qt::Key_Delete);
    ASSERT_EQ(dialogs.messages().size(), 1);
    expectDeleteQuestion(dialogs.messages()[0], window().texts().itmDemo, "clan/week1/m.dm_83");
    EXPECT_EQ(readFile(demoDir() + "/clan/week1/m.dm_83"), "m");
    // Not even the trash folder is created when the answer is No.
    EXPECT_FALSE(exists(dataHome() + "/Trash"));
    EXPECT_EQ(node("clan/week1/m.dm_83"), before) << "the tree was rebuilt";
    EXPECT_EQ(window().CurrentNode(), before);
}

// Yes deletes the item the question named, whatever another program did to its name while
// the question was open; an item that is no longer there under that name is left alone.
TEST_F(DuplicateDelete, DeleteActsOnTheItemAskedAboutNotOnWhatHasItsNameAtTheAnswer)
{
    const struct
    {
        const char* path;
        const char* otherProgram; // %1: the path
        const char* leftThere;    // what the path holds at the end; nullptr: nothing, or a folder
        // True just for the appended file, which has grown but is still the same file. Size or
        // content therefore cannot decide whether the item is the one asked about.
        bool deleted;
    } cases[] = {
        {"aside.dm_84", "mv %1 kept_by_other.dm_84; printf radar > %1", "radar", false},
        {"rewritten.dm_84", "rm %1; printf radar > %1", "radar", false},
        {"renamedover.dm_84", "printf radar > part; mv part %1", "radar", false},
        {"gone.dm_84", "rm %1", nullptr, false},
        {"clan/cup", "mv %1 clan/cup_kept_by_other; mkdir %1", nullptr, false},
        {"appended.dm_84", "printf more >> %1", nullptr, true},
    };
    for (const auto& c : cases)
        createFile(demoDir() + "/" + c.path +
                       (c.path == QStringLiteral("clan/cup") ? "/in.dm_84" : ""),
                   "chosen");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const QString path = demoDir() + "/" + c.path;
        // Messages carry over from case to case, so each case counts from here: one more for a
        // deletion, two more when a notice follows the question.
        const qsizetype told = dialogs.messages().size();
        clickNode(c.path);
        // The callback runs the other program's command while the question is open, after the
        // click has chosen the item. arg() fills in both places where a command has %1.
        dialogs.answerMessage(IDYES, [&] { otherProgram(QString(c.otherProgram).arg(c.path)); });
        if (!c.deleted)
            dialogs.answerMessage();
        trigger("mnuDelete");
        ASSERT_TRUE(dialogs.allAnswered());
        const QString name = QString(c.path).section('/', -1);
        EXPECT_EQ(exists(trashed(name)), c.deleted);
        if (c.deleted) {
            // "chosen" plus the appended "more": the file went to the trash with its latest
            // content.
            EXPECT_EQ(readFile(trashed(name)), "chosenmore");
            EXPECT_EQ(dialogs.messages().size(), told + 1);
        } else {
            ASSERT_EQ(dialogs.messages().size(), told + 2);
            EXPECT_EQ(dialogs.messages().last().text, window().texts().errItemChanged.arg(path));
            EXPECT_EQ(dialogs.messages().last().flags, MB_ICONINFORMATION);
        }
        if (c.leftThere) {
            EXPECT_EQ(readFile(path), c.leftThere);
        } else {
            // Holds for a missing path and for the empty folder made anew under the name clan/cup.
            EXPECT_FALSE(QFileInfo(path).isFile());
        }
        settleFollowing();
    }
    EXPECT_EQ(readFile(demoDir() + "/kept_by_other.dm_84"), "chosen");
    EXPECT_EQ(readFile(demoDir() + "/clan/cup_kept_by_other/in.dm_84"), "chosen");
    EXPECT_TRUE(node("kept_by_other.dm_84")) << "the tree did not follow the disk";
    EXPECT_TRUE(node("clan/cup_kept_by_other/in.dm_84"));
    // The trash keeps a record in info beside each item in files. A deletion that is called off
    // must not leave one.
    EXPECT_FALSE(exists(dataHome() + "/Trash/info/aside.dm_84.trashinfo"));
}

// When the stand-in shell cannot copy or delete, it says so itself, and nothing is left
// half done.
struct Failure
{
    // Also becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    const char* command; // the context menu entry
    enum Condition
    {
        ItemGone,
        ReadOnlyFolder,
        LongName,
    } condition;
    const char* title; // of the shell's message
};

// Adds the parameter to the fixture, so the failure cases run on the same demo folder.
class DuplicateDeleteFailure : public DuplicateDelete, public ::testing::WithParamInterface<Failure>
{
};

TEST_P(DuplicateDeleteFailure, TheShellSaysWhyAndNothingIsHalfDone)
{
    const Failure& failure = GetParam();
    if (failure.condition == Failure::ReadOnlyFolder && ::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from writing into a read-only folder";
    // A name that fits, though neither "Copy of " nor ".trashinfo" fits beside it.
    const QString demo =
        failure.condition == Failure::LongName ? QString(244, u'n') + ".dm_84" : "top.dm_84";
    const QString path = createFile(demoDir() + "/" + demo, "demo");
    ASSERT_EQ(start(), FrmMain::LoadResult::Running);
    clickNode(demo);

    const QFile::Permissions writable = QFile::permissions(demoDir());
    // Removed after the click, so the command still has a current item whose file is gone.
    if (failure.condition == Failure::ItemGone) {
        ASSERT_TRUE(QFile::remove(path));
    }
    if (failure.condition == Failure::ReadOnlyFolder)
        QFile::setPermissions(demoDir(), QFile::ReadOwner | QFile::ExeOwner);
    const bool deleting = QString(failure.command) == "mnuDelete";
    // Deleting first asks its question, so this answer has to be queued ahead of the one for the
    // shell's message.
    if (deleting)
        dialogs.answerMessage(IDYES);
    dialogs.answerMessage();
    trigger(failure.command);
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // the folder would stay read-only.
    QFile::setPermissions(demoDir(), writable);

    ASSERT_EQ(dialogs.messages().size(), deleting ? 2 : 1);
    const Message& message = dialogs.messages().last();
    EXPECT_EQ(message.title, failure.title);
    // Compares the icon alone, while the program's own messages above are checked with all their
    // flags.
    EXPECT_EQ(message.icon(), MB_ICONWARNING);
    EXPECT_TRUE(message.text.contains(path)) << message.text.toStdString();
    EXPECT_EQ(exists(path), failure.condition != Failure::ItemGone);
    EXPECT_FALSE(exists(demoDir() + "/" + window().texts().itmCopy + " " + demo));
    EXPECT_FALSE(exists(dataHome() + "/Trash/files/" + demo));
    EXPECT_FALSE(exists(dataHome() + "/Trash/info/" + demo + ".trashinfo"));
}

// Cases are named by their name in test names and failure messages.
void PrintTo(const Failure& c, std::ostream* out)
{
    *out << c.name;
}

// Pairs each condition with both commands. The titles are fixed words here, not taken from the
// program's texts, as the message is the shell's.
INSTANTIATE_TEST_SUITE_P(
    Table, DuplicateDeleteFailure,
    ::testing::Values(Failure{"DuplicateGone", "mnuDuplicate", Failure::ItemGone, "Copy"},
                      Failure{"DeleteGone", "mnuDelete", Failure::ItemGone, "Delete"},
                      Failure{"DuplicateReadOnly", "mnuDuplicate", Failure::ReadOnlyFolder, "Copy"},
                      Failure{"DeleteReadOnly", "mnuDelete", Failure::ReadOnlyFolder, "Delete"},
                      Failure{"DuplicateLongName", "mnuDuplicate", Failure::LongName, "Copy"},
                      Failure{"DeleteLongName", "mnuDelete", Failure::LongName, "Delete"}),
    [](const ::testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

} // namespace
} // namespace krellix::test
