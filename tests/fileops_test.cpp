/*
 * Exercises deleting, renaming and copying on real files in a scratch folder. Trash tests look at
 * the two halves of a trashed item, the content under files/ and the record under info/, first in
 * the home trash and then on a separately mounted disk. The remaining tests hold the operations to
 * their limits: links are not followed, existing items are not replaced, and a copy that fails or
 * is cancelled leaves nothing behind. ScriptedDialogs takes the place of the user, answering
 * messages and counting progress displays.
 */
#include "core/platform/systemtext.h"
#include "sys/fileops.h"
#include "tests/fixture.h"
#include "tests/scripteddialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace krellix {
namespace {

using test::ScriptedDialogs;

// Reads the link itself, so it works for dangling links too. readlink adds no terminating zero,
// hence the cut to the returned length; a failure gives an empty array.
QByteArray linkTarget(const QString& path)
{
    QByteArray target(4096, '\0');
    const ssize_t length =
        ::readlink(QFile::encodeName(path).constData(), target.data(), size_t(target.size()));
    target.truncate(length < 0 ? 0 : length);
    return target;
}

// Adds nothing to the base; it names the test suite and is what both trash fixtures build on.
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
        // The base comes first because HOME is set from its root().
        FileOps::SetUp();
        savedHome_ = qgetenv("HOME");
        qputenv("HOME", root().toUtf8());
    }
    void TearDown() override
    {
        // HOME is put back before the base is torn down, so later tests see the value from before.
        qputenv("HOME", savedHome_);
        FileOps::TearDown();
    }

    // A trashed item is in two places under one name: its content in files/ and its origin and
    // date in info/, with .trashinfo added.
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

    // The leading dash, the space, the quotes and the accented letter would each go wrong if the
    // name were handled as part of a command line or as plain ASCII.
    const QString demo = createFile("demos/-match 1 \"é\".dm_84", "demo");
    ASSERT_TRUE(DeletePath(demo, FOF_ALLOWUNDO | FOF_NOCONFIRMATION, nullptr));
    EXPECT_FALSE(exists(demo));
    EXPECT_EQ(readFile(trashed("-match 1 \"é\".dm_84")), "demo");
    EXPECT_TRUE(hasTrashInfo("-match 1 \"é\".dm_84"));

    createFile("demos/cup/final.dm_84", "final");
    // A folder goes as one item: only "cup" gets an info file, and the demo inside keeps its place
    // below it.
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

    // An item that is not there is reported as a failure, not as already deleted.
    EXPECT_FALSE(DeletePath(absolute("demos/missing"), FOF_ALLOWUNDO, nullptr));
}

// The info file names the item's place by its bytes, so the desktop can put it back.
TEST_F(Trash, TrashKeepsNamesByteForByteAndRecordsTheirPlace)
{
    const QByteArray folder = QFile::encodeName(createDir("demos"));
    // The bytes ff and fe do not occur in UTF-8. The space also ends the second escape, which
    // would otherwise take in a following hex digit.
    const QByteArray rawName = "match\xff\xfe 1.dm_84";
    const QByteArray trash = QFile::encodeName(dataHome()) + "/Trash/";
    // Qt cannot name what is not UTF-8 to clean it up.
    const auto cleanUp = qScopeGuard([&] {
        ::unlink(folder + "/" + rawName);
        // Covers both names the loop below can produce; unlinking one that was not made merely
        // fails.
        for (const QByteArray& trashedName : {rawName, rawName + ".2"}) {
            ::unlink(trash + "files/" + trashedName);
            ::unlink(trash + "info/" + trashedName + ".trashinfo");
        }
    });
    // Two items of the same name go to the trash one after the other. The first gets 1 byte and
    // the second 2, so the size tells which of them lies under which name.
    for (int copy = 1; copy <= 2; ++copy) {
        const int fd = ::open(folder + "/" + rawName, O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "demo", copy), copy);
        ::close(fd);
        // The date is written in whole seconds, from the system's coarse clock, which may lag
        // the precise one by a few milliseconds: a second either side covers both.
        const qint64 before = QDateTime::currentSecsSinceEpoch() - 1;
        ASSERT_TRUE(
            DeletePath(platform::decodeSystemText(folder + "/" + rawName), FOF_ALLOWUNDO, nullptr));
        const qint64 after = QDateTime::currentSecsSinceEpoch() + 1;

        struct stat info;
        // lstat and not stat, and on the raw bytes, since the name cannot go through QFile.
        EXPECT_NE(::lstat(folder + "/" + rawName, &info), 0) << "still in its folder";
        // A second item of the same name gets a name of its own in the trash.
        const QByteArray trashedName = copy == 1 ? rawName : rawName + ".2";
        ASSERT_EQ(::lstat(trash + "files/" + trashedName, &info), 0) << copy;
        EXPECT_EQ(info.st_size, copy);

        QFile infoFile;
        // Opened by its bytes and handed to QFile as a descriptor, which AutoCloseHandle closes
        // with the file.
        const int infoFd = ::open(trash + "info/" + trashedName + ".trashinfo", O_RDONLY);
        ASSERT_GE(infoFd, 0) << copy;
        ASSERT_TRUE(infoFile.open(infoFd, QIODevice::ReadOnly, QFile::AutoCloseHandle));
        const QList<QByteArray> lines = infoFile.readAll().split('\n');
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], "[Trash Info]");
        ASSERT_TRUE(lines[1].startsWith("Path="));
        EXPECT_TRUE(lines[1].contains("%FF%FE")) << lines[1].toStdString();
        // mid(5) skips "Path=". Decoding the percent signs has to give back the exact bytes, not
        // merely a similar name.
        EXPECT_EQ(QByteArray::fromPercentEncoding(lines[1].mid(5)), folder + "/" + rawName);
        ASSERT_TRUE(lines[2].startsWith("DeletionDate="));
        // mid(13) skips "DeletionDate=". The text has no time zone and is read as local time.
        const qint64 deleted =
            QDateTime::fromString(lines[2].mid(13), "yyyy-MM-ddTHH:mm:ss").toSecsSinceEpoch();
        EXPECT_TRUE(deleted >= before && deleted <= after) << lines[2].toStdString();
    }
}

// A file system of its own, mounted for the test, as a USB disk or a second partition is.
class TrashOnAnotherDisk : public FileOps
{
protected:
    // Mounting normally needs special rights, so without them the tests are skipped. The small
    // size lets a test fill the disk quickly.
    void SetUp() override
    {
        FileOps::SetUp();
        disk_ = QFile::encodeName(createDir("disk"));
        if (::mount("tmpfs", disk_.constData(), "tmpfs", 0, "size=256k") != 0) {
            // Kept before anything else is called, since a later call may change errno.
            const int error = errno;
            // An empty name tells TearDown, which runs after a skip too, that there is nothing to
            // unmount.
            disk_.clear();
            GTEST_SKIP() << "mounting a file system is not allowed here: " << std::strerror(error);
        }
    }
    void TearDown() override
    {
        // Detaching works even while something on the disk is still open. It comes before the base
        // is torn down, when the folder must no longer be a mount point.
        if (!disk_.isEmpty())
            ::umount2(disk_.constData(), MNT_DETACH);
        FileOps::TearDown();
    }

    QString disk() const { return QFile::decodeName(disk_); }
    static QString uid() { return QString::number(::getuid()); }

private:
    QByteArray disk_;
};

TEST_F(TrashOnAnotherDisk, ItemsGoToTheTrashOfTheirOwnDisk)
{
    // What stands at .Trash on top of the disk. Only a real folder with the sticky bit is used,
    // with a subfolder for the user; otherwise the item goes to the user's own .Trash-<uid>.
    enum SharedTrash
    {
        None,
        Sticky,
        NotSticky,
        LinkToSticky,
    };
    const struct
    {
        SharedTrash shared;
        QString trash;
    } cases[] = {
        {None, ".Trash-" + uid()},
        {Sticky, ".Trash/" + uid()},
        {NotSticky, ".Trash-" + uid()},
        {LinkToSticky, ".Trash-" + uid()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trash.toStdString() + " " + std::to_string(c.shared));
        // Clears what the previous case made. A link is not removed as a folder is, so
        // QFile::remove follows for that.
        QDir(disk() + "/.Trash").removeRecursively();
        QDir(disk() + "/.Trash-" + uid()).removeRecursively();
        QFile::remove(disk() + "/.Trash");
        const QString shared = disk() + "/.Trash";
        if (c.shared == Sticky || c.shared == NotSticky) {
            // The two modes differ only in the sticky bit. The umask may take write permissions
            // away from them but not that bit.
            ASSERT_EQ(::mkdir(QFile::encodeName(shared), c.shared == Sticky ? 01777 : 0777), 0);
        }
        // The target has the sticky bit, so following the link would make it look acceptable; it
        // must be turned down for being a link.
        if (c.shared == LinkToSticky) {
            ASSERT_EQ(::mkdir(QFile::encodeName(disk() + "/elsewhere"), 01777), 0);
            ASSERT_TRUE(QFile::link(disk() + "/elsewhere", shared));
        }

        const QString demo = createFile(disk() + "/demos/x.dm_84", "demo");
        ASSERT_TRUE(DeletePath(demo, FOF_ALLOWUNDO | FOF_NOCONFIRMATION, nullptr));
        EXPECT_FALSE(exists(demo));
        const QString trash = disk() + "/" + c.trash;
        EXPECT_EQ(readFile(trash + "/files/x.dm_84"), "demo");
        // The place is recorded from the top of the disk, wherever it is mounted next time.
        EXPECT_TRUE(readFile(trash + "/info/x.dm_84.trashinfo")
                        .startsWith("[Trash Info]\nPath=demos/x.dm_84\nDeletionDate="));
        // The home trash would mean copying the item to another file system, so it must stay
        // unused.
        EXPECT_FALSE(exists(dataHome() + "/Trash/files/x.dm_84"));
        QDir(disk() + "/elsewhere").removeRecursively();
    }
}

TEST_F(TrashOnAnotherDisk, AFullDiskKeepsTheItemAndSaysSo)
{
    const QString demo = createFile(disk() + "/demos/x.dm_84", "demo");
    QFile filler(disk() + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // Writes 4 KiB blocks until the disk takes no more. The flush matters because QFile buffers:
    // without it a full disk might not show until later.
    while (filler.write(QByteArray(4096, 'f')) > 0 && filler.flush()) {
    }
    filler.close();

    ScriptedDialogs dialogs;
    dialogs.answerMessage();
    // Unlike the refusal in CopyNeverOverwrites, this failure is reported even with
    // FOF_NOCONFIRMATION.
    EXPECT_FALSE(DeletePath(demo, FOF_ALLOWUNDO | FOF_NOCONFIRMATION, &dialogs));
    EXPECT_EQ(readFile(demo), "demo");
    // A failed attempt must not leave an info file without its item, or part of the item without
    // its info file.
    EXPECT_TRUE(QDir(disk() + "/.Trash-" + uid() + "/info").isEmpty());
    EXPECT_TRUE(QDir(disk() + "/.Trash-" + uid() + "/files").isEmpty());
    ASSERT_EQ(dialogs.messages().size(), 1);
    const Message& message = dialogs.messages().front();
    // Only the start is compared; what follows the colon is left open.
    EXPECT_TRUE(message.text.startsWith("Cannot move “" + demo + "” to the trash: "))
        << message.text.toStdString();
    EXPECT_EQ(message.title, "Delete");
    EXPECT_EQ(message.icon(), MB_ICONWARNING);
}

// Without FOF_ALLOWUNDO the item is removed for good. The two links lead to a folder and to a file
// outside, and both must be unlinked and not entered.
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
    // The file is gone by now, so a second deletion has to fail.
    EXPECT_FALSE(DeletePath(file, FOF_NOCONFIRMATION, nullptr));

    // "." and ".." name the folder itself or its parent, never an item to remove.
    createFile("config/other.cfg");
    EXPECT_FALSE(DeletePath(absolute("config/."), FOF_NOCONFIRMATION, nullptr));
    // config/sub does not exist, but tidying the path as text would turn it into config itself and
    // delete the wrong folder.
    EXPECT_FALSE(DeletePath(absolute("config/sub/.."), FOF_NOCONFIRMATION, nullptr));
    EXPECT_TRUE(exists("config/other.cfg"));
}

// A plain rename() would replace an existing file, and would also replace an empty folder with
// another folder. Both are among the cases and have to be refused.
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
    // Each case gets a folder of its own, row0 and up, so names can be repeated without clashing.
    int row = 0;
    for (const auto& c : cases) {
        const QString folder = createDir(QStringLiteral("row%1").arg(row++));
        const auto make = [&](Kind kind, const QString& name, const QByteArray& content) {
            if (kind == File)
                createFile(folder + "/" + name, content);
            else if (kind == Folder)
                createDir(folder + "/" + name);
            // Only a source folder gets a file inside. A destination folder stays empty, which is
            // the one state in which rename() would let it be replaced.
            if (kind == Folder && content == "source")
                createFile(folder + "/" + name + "/inner.txt", content);
        };
        make(c.source, c.from, "source");
        make(c.destination, c.to, "destination");
        const QString from = folder + "/" + c.from, to = folder + "/" + c.to;
        // For a folder the content is checked through the file inside it, for a file directly.
        const QString sourceFile = c.source == Folder ? "/inner.txt" : "";

        EXPECT_EQ(RenamePath(from, to, 0, nullptr), c.result) << c.from.toStdString();
        if (c.result) {
            EXPECT_FALSE(exists(from)) << c.from.toStdString();
            EXPECT_EQ(readFile(to + sourceFile), "source") << c.from.toStdString();
        } else {
            // After a refusal both sides must be as before, and a source that never existed must
            // not have appeared.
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
    // Far enough in the past that a copy that took the current time could not match it by chance.
    const QDateTime past = QDateTime::fromSecsSinceEpoch(1000000000);
    createFile("tree/sub/deep.dm_84", "deep");
    createFile("tree/.hidden", "hidden");
    createDir("tree/empty");
    const QString file = createFile("tree/read only.txt", "ro");
    // A relative target and one that does not exist: both have to be copied as text, neither
    // resolved nor turned into a file.
    ASSERT_TRUE(QFile::link("sub/deep.dm_84", absolute("tree/link")));
    ASSERT_TRUE(QFile::link("nowhere", absolute("tree/dangling")));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    QFile::setPermissions(absolute("tree/sub"), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadGroup |
                                                    QFile::ExeGroup);
    // Set last, because creating a file in a folder changes the folder's time. The copy faces the
    // same order: the time of "sub" only holds if it is set after its content is written.
    // UTIME_OMIT leaves the access time alone.
    for (const QString& item : {file, absolute("tree/sub")}) {
        const timespec times[2] = {{0, UTIME_OMIT}, {past.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(item).constData(), times, 0), 0);
    }

    ScriptedDialogs dialogs;
    ASSERT_TRUE(CopyPath(absolute("tree"), absolute("copy of tree"), 0, &dialogs));
    // One progress display serves the whole tree, not one for each file.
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
    // The copy is another link to the same folder, not a copy of the tree behind it.
    EXPECT_EQ(linkTarget(absolute("tree-link copy")), absolute("tree").toUtf8());

    // The program asked for no progress display.
    EXPECT_TRUE(CopyPath(file, absolute("silent.txt"), FOF_SILENT, &dialogs));
    // Still the one from the copy of the tree, although this call had dialogs to show progress on.
    EXPECT_EQ(dialogs.progressCount(), 1);
}

TEST_F(FileOps, CopyNeverOverwrites)
{
    const QString source = createFile("demos/a.dm_84", "source");
    const QString destination = createFile("demos/b “x”.dm_84", "destination");
    // A dangling link also occupies its name. A check that follows links would find nothing there
    // and take the name for free.
    ASSERT_TRUE(QFile::link(absolute("nowhere"), absolute("demos/dangling")));
    const struct
    {
        QString destination;
        long flags;
        bool withOwner;
        // The refusal is shown only if there are dialogs to show it and FOF_NOCONFIRMATION is not
        // set; the result is false either way.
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
        // The refusal comes before any progress is shown.
        EXPECT_EQ(dialogs.progressCount(), 0);
    }
    EXPECT_EQ(readFile(destination), "destination");
    EXPECT_TRUE(QFileInfo(absolute("demos/dangling")).isSymLink());

    // Repeats the first case to look at the message itself; it names the item and its folder
    // separately.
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

// Such a copy would keep finding its own output in the tree it is reading, so it has to be refused
// before anything is created.
TEST_F(FileOps, CopyIntoItselfIsRefused)
{
    createFile("tree/sub/x.dm_84", "x");
    EXPECT_FALSE(CopyPath(absolute("tree"), absolute("tree/sub/copy"), 0, nullptr));
    EXPECT_FALSE(exists("tree/sub/copy"));
    // This destination does not begin with the tree's path, yet leads into it. Comparing the paths
    // as text would miss that; the link has to be resolved first.
    ASSERT_TRUE(QFile::link(absolute("tree/sub"), absolute("sub-link")));
    EXPECT_FALSE(CopyPath(absolute("tree"), absolute("sub-link/copy"), 0, nullptr));
    EXPECT_FALSE(exists("tree/sub/copy"));
}

TEST_F(FileOps, CancelledCopyLeavesNothing)
{
    createFile("tree/a.dm_84", QByteArray(3 << 20, 'a'));
    createFile("tree/sub/b.dm_84", QByteArray(3 << 20, 'b'));
    ScriptedDialogs dialogs;
    // The files have 3 MiB each, so at 4 MiB one is complete and the other is a third done,
    // whichever comes first. The finished file has to go as well as the partial one.
    dialogs.cancelProgressAt(4 << 20);
    EXPECT_FALSE(CopyPath(absolute("tree"), absolute("copy"), 0, &dialogs));
    EXPECT_EQ(dialogs.progressCount(), 1);
    EXPECT_FALSE(exists("copy"));
    // The cleanup must touch only the copy; the source keeps its full size.
    EXPECT_EQ(readFile("tree/sub/b.dm_84").size(), 3 << 20);
}

TEST_F(FileOps, CopyWithAnUnreadableFileLeavesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop root from reading";
    createFile("tree/a.dm_84", "a");
    const QString locked = createFile("tree/sub/z.dm_84", "z");
    // No permissions at all, so opening the file fails. The folders and any file already copied by
    // then must be removed again.
    QFile::setPermissions(locked, {});
    EXPECT_FALSE(CopyPath(absolute("tree"), absolute("copy"), 0, nullptr));
    EXPECT_FALSE(exists("copy"));
}

} // namespace
} // namespace krellix
