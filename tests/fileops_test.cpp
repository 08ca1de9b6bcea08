#include "sys/mfileop.h"
#include "tests/fixture.h"
#include "tests/scripteddialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krellix {
namespace {

using test::ScriptedDialogs;

QByteArray linkTarget(const QString& path)
{
    QByteArray target(4096, '\0');
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
    target.truncate(length < 0 ? 0 : length);
    return target;
}

class FileOps : public test::TempWorld
{
};

// The home trash serves items on the home's file system only; the test's home is put beside
// its files so that they go to the test's own trash.
class Trash : public FileOps
{
protected:
    void SetUp() override
    {
        FileOps::SetUp();
        savedHome_ = qgetenv("HOME");
        qputenv("HOME", root().toUtf8());
    }
    void TearDown() override
    {
        qputenv("HOME", savedHome_);
        FileOps::TearDown();
    }

    QString trashed(const QString& name) const { return dataHome() + "/Trash/files/" + name; }
    bool hasTrashInfo(const QString& name) const
    {
        return QFileInfo(dataHome() + "/Trash/info/" + name + ".trashinfo").isFile();
    }

private:
    QByteArray savedHome_;
};

TEST_F(Trash, ItemsGoToTheTrashWithTheirContent)
{
    // Without the data home, the trash would land in the current directory.
    ASSERT_TRUE(QDir(dataHome()).removeRecursively());

    const QString demo = createFile("demos/-match 1 \"é\".dm_84", "demo");
    ASSERT_TRUE(DeletePath(demo, FOF_ALLOWUNDO | FOF_NOCONFIRMATION, nullptr));
    EXPECT_FALSE(exists(demo));
    EXPECT_EQ(readFile(trashed("-match 1 \"é\".dm_84")), "demo");
    EXPECT_TRUE(hasTrashInfo("-match 1 \"é\".dm_84"));

    createFile("demos/cup/final.dm_84", "final");
    ASSERT_TRUE(DeletePath(absolute("demos/cup"), FOF_ALLOWUNDO | FOF_NOCONFIRMATION, nullptr));
    EXPECT_FALSE(exists("demos/cup"));
    EXPECT_EQ(readFile(trashed("cup/final.dm_84")), "final");
    EXPECT_TRUE(hasTrashInfo("cup"));

    // A link goes as the link; what it points to stays.
    createFile("elsewhere/kept.dm_84", "kept");
    ASSERT_TRUE(QFile::link(absolute("elsewhere"), absolute("demos/linked")));
    ASSERT_TRUE(DeletePath(absolute("demos/linked"), FOF_ALLOWUNDO, nullptr));
    EXPECT_FALSE(exists("demos/linked"));
    EXPECT_TRUE(QFileInfo(trashed("linked")).isSymLink());
    EXPECT_EQ(readFile("elsewhere/kept.dm_84"), "kept");

    EXPECT_FALSE(DeletePath(absolute("demos/missing"), FOF_ALLOWUNDO, nullptr));
}

TEST_F(FileOps, PermanentDeletionRemovesAFolderButNotWhatItsLinksPointTo)
{
    createFile("victim/sub/deep/inner.txt", "x");
    createFile("victim/.hidden", "x");
    createFile("outside/keep.txt", "keep");
    ASSERT_TRUE(QFile::link(absolute("outside"), absolute("victim/sub/link-out")));
    ASSERT_TRUE(QFile::link(absolute("outside/keep.txt"), absolute("victim/link-file")));

    ASSERT_TRUE(DeletePath(absolute("victim"), FOF_NOCONFIRMATION, nullptr));
    EXPECT_FALSE(exists("victim"));
    EXPECT_EQ(readFile("outside/keep.txt"), "keep");

    const QString file = createFile("config/_krx_temp.cfg", "cfg");
    EXPECT_TRUE(DeletePath(file, FOF_SILENT | FOF_NOCONFIRMATION, nullptr));
    EXPECT_FALSE(exists(file));
    EXPECT_FALSE(DeletePath(file, FOF_NOCONFIRMATION, nullptr));

    // "." and ".." name the folder itself or its parent, never an item to remove.
    createFile("config/other.cfg");
    EXPECT_FALSE(DeletePath(absolute("config/."), FOF_NOCONFIRMATION, nullptr));
    EXPECT_FALSE(DeletePath(absolute("config/sub/.."), FOF_NOCONFIRMATION, nullptr));
    EXPECT_TRUE(exists("config/other.cfg"));
}

TEST_F(FileOps, RenameNeverReplaces)
{
    enum Kind
    {
        None,
        File,
        Folder
    };
    const struct
    {
        Kind source;
        QString from;
        Kind destination;
        QString to;
        bool result;
    } cases[] = {
        {File, "a.dm_84", None, "b.dm_84", true},
        {File, "a.dm_84", None, "A.dm_84", true},
        {File, "-n \"q\" é\nx.dm_84", None, "-e 'q' ü.dm_84", true},
        {Folder, "cup", None, "cup 2", true},
        {File, "a.dm_84", File, "b.dm_84", false},
        {File, "a.dm_84", Folder, "b", false},
        {Folder, "cup", Folder, "empty", false},
        {Folder, "cup", File, "b.dm_84", false},
        {None, "a.dm_84", None, "b.dm_84", false},
    };
    int row = 0;
    for (const auto& c : cases) {
        const QString folder = createDir(QStringLiteral("row%1").arg(row++));
        const auto make = [&](Kind kind, const QString& name, const QByteArray& content) {
            if (kind == File)
                createFile(folder + "/" + name, content);
            else if (kind == Folder)
                createDir(folder + "/" + name);
            if (kind == Folder && content == "source")
                createFile(folder + "/" + name + "/inner.txt", content);
        };
        make(c.source, c.from, "source");
        make(c.destination, c.to, "destination");
        const QString from = folder + "/" + c.from, to = folder + "/" + c.to;
        const QString sourceFile = c.source == Folder ? "/inner.txt" : "";

        EXPECT_EQ(RenamePath(from, to, 0, nullptr), c.result) << c.from.toStdString();
        if (c.result) {
            EXPECT_FALSE(exists(from)) << c.from.toStdString();
            EXPECT_EQ(readFile(to + sourceFile), "source") << c.from.toStdString();
        } else {
            EXPECT_EQ(exists(from), c.source != None) << c.from.toStdString();
            if (c.source != None) {
                EXPECT_EQ(readFile(from + sourceFile), "source") << c.from.toStdString();
            }
            if (c.destination == File) {
                EXPECT_EQ(readFile(to), "destination") << c.from.toStdString();
            }
            if (c.destination == Folder) {
                EXPECT_TRUE(QDir(to).isEmpty()) << c.from.toStdString();
            }
        }
    }
}

TEST_F(FileOps, CopyTakesTheWholeTreeAsItIs)
{
    const QDateTime past = QDateTime::fromSecsSinceEpoch(1000000000);
    createFile("tree/sub/deep.dm_84", "deep");
    createFile("tree/.hidden", "hidden");
    createDir("tree/empty");
    const QString file = createFile("tree/read only.txt", "ro");
    ASSERT_TRUE(QFile::link("sub/deep.dm_84", absolute("tree/link")));
    ASSERT_TRUE(QFile::link("nowhere", absolute("tree/dangling")));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    QFile::setPermissions(absolute("tree/sub"), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadGroup |
                                                    QFile::ExeGroup);
    for (const QString& item : {file, absolute("tree/sub")}) {
        const timespec times[2] = {{0, UTIME_OMIT}, {past.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(item).constData(), times, 0), 0);
    }

    ScriptedDialogs dialogs;
    ASSERT_TRUE(CopyPath(absolute("tree"), absolute("copy of tree"), 0, &dialogs));
    EXPECT_EQ(dialogs.progressCount(), 1);
    EXPECT_EQ(readFile("copy of tree/sub/deep.dm_84"), "deep");
    EXPECT_EQ(readFile("copy of tree/.hidden"), "hidden");
    EXPECT_TRUE(QFileInfo(absolute("copy of tree/empty")).isDir());
    EXPECT_EQ(readFile("copy of tree/read only.txt"), "ro");
    EXPECT_EQ(linkTarget(absolute("copy of tree/link")), "sub/deep.dm_84");
    EXPECT_EQ(linkTarget(absolute("copy of tree/dangling")), "nowhere");
    for (const char* item : {"read only.txt", "sub"}) {
        const QFileInfo original(absolute("tree/") + item);
        const QFileInfo copy(absolute("copy of tree/") + item);
        EXPECT_EQ(copy.permissions(), original.permissions()) << item;
        EXPECT_EQ(copy.lastModified(), past) << item;
    }

    // A single file, and a link given as the item, are copied too.
    EXPECT_TRUE(CopyPath(file, absolute("copy.txt"), 0, nullptr));
    EXPECT_EQ(readFile("copy.txt"), "ro");
    ASSERT_TRUE(QFile::link(absolute("tree"), absolute("tree-link")));
    EXPECT_TRUE(CopyPath(absolute("tree-link"), absolute("tree-link copy"), 0, nullptr));
    EXPECT_EQ(linkTarget(absolute("tree-link copy")), absolute("tree").toUtf8());

    // The program asked for no progress display.
    EXPECT_TRUE(CopyPath(file, absolute("silent.txt"), FOF_SILENT, &dialogs));
    EXPECT_EQ(dialogs.progressCount(), 1);
}

TEST_F(FileOps, CopyNeverOverwrites)
{
    const QString source = createFile("demos/a.dm_84", "source");
    const QString destination = createFile("demos/b “x”.dm_84", "destination");
    ASSERT_TRUE(QFile::link(absolute("nowhere"), absolute("demos/dangling")));
    const struct
    {
        QString destination;
        long flags;
        bool withOwner;
        bool messageShown;
    } cases[] = {
        {destination, 0, true, true},
        {destination, FOF_NOCONFIRMATION, true, false},
        {destination, 0, false, false},
        {absolute("demos/dangling"), FOF_NOCONFIRMATION, true, false},
    };
    for (const auto& c : cases) {
        ScriptedDialogs dialogs;
        if (c.messageShown)
            dialogs.answerMessage();
        EXPECT_FALSE(CopyPath(source, c.destination, c.flags, c.withOwner ? &dialogs : nullptr));
        EXPECT_EQ(dialogs.messages().size(), c.messageShown ? 1 : 0);
        EXPECT_EQ(dialogs.progressCount(), 0);
    }
    EXPECT_EQ(readFile(destination), "destination");
    EXPECT_TRUE(QFileInfo(absolute("demos/dangling")).isSymLink());

    ScriptedDialogs dialogs;
    dialogs.answerMessage();
    CopyPath(source, destination, 0, &dialogs);
    ASSERT_EQ(dialogs.messages().size(), 1);
    const Message& message = dialogs.messages().front();
    EXPECT_EQ(message.text, "Cannot copy: an item named “b “x”.dm_84” already exists in " +
                                absolute("demos") + ".");
    EXPECT_EQ(message.title, "Copy");
    EXPECT_EQ(message.icon(), MB_ICONINFORMATION);
}

TEST_F(FileOps, CopyIntoItselfIsRefused)
{
    createFile("tree/sub/x.dm_84", "x");
    EXPECT_FALSE(CopyPath(absolute("tree"), absolute("tree/sub/copy"), 0, nullptr));
    EXPECT_FALSE(exists("tree/sub/copy"));
    ASSERT_TRUE(QFile::link(absolute("tree/sub"), absolute("sub-link")));
    EXPECT_FALSE(CopyPath(absolute("tree"), absolute("sub-link/copy"), 0, nullptr));
    EXPECT_FALSE(exists("tree/sub/copy"));
}

TEST_F(FileOps, CancelledCopyLeavesNothing)
{
    createFile("tree/a.dm_84", QByteArray(3 << 20, 'a'));
    createFile("tree/sub/b.dm_84", QByteArray(3 << 20, 'b'));
    ScriptedDialogs dialogs;
    dialogs.cancelProgressAt(4 << 20);
    EXPECT_FALSE(CopyPath(absolute("tree"), absolute("copy"), 0, &dialogs));
    EXPECT_EQ(dialogs.progressCount(), 1);
    EXPECT_FALSE(exists("copy"));
    EXPECT_EQ(readFile("tree/sub/b.dm_84").size(), 3 << 20);
}

TEST_F(FileOps, CopyWithAnUnreadableFileLeavesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from reading";
    createFile("tree/a.dm_84", "a");
    const QString locked = createFile("tree/sub/z.dm_84", "z");
    QFile::setPermissions(locked, {});
    EXPECT_FALSE(CopyPath(absolute("tree"), absolute("copy"), 0, nullptr));
    EXPECT_FALSE(exists("copy"));
}

} // namespace
} // namespace krellix
