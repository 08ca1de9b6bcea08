/*
 * Feeds tables of paths to the path helpers and compares each answer with the one written beside
 * it. The helpers that work on text alone and the drive checks need no files. The existence checks
 * and ListDirectory run against real files, folders and links, which each test makes for itself
 * under a temporary root. Rows write that root as "@" and resolve() fills it in just before the
 * call, while failure messages print the row as written. Two tests also make a file whose name is
 * not valid UTF-8, using POSIX calls, and remove it themselves.
 */
#include "core/platform/systemtext.h"
#include "sys/pathtests.h"
#include "tests/fixture.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace krellix {
namespace {

TEST(TrimAtNul, EndsTheTextAtItsFirstNul)
{
    // The NUL is joined on as a QChar because a QString made from a plain literal ends at the
    // first NUL, so "abc\0def" would reach the helper already cut.
    const QChar nul(u'\0');
    const struct
    {
        QString text, expected;
    } cases[] = {
        {QString(nul) + "abc", ""},
        {"abc" + QString(nul) + "def" + QString(nul), "abc"},
        {"abc", "abc"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::TrimAtNul(c.text), c.expected) << c.text.toStdString();
}

TEST(StripTrailingSlashes, TrimsSpacesThenSlashes)
{
    // Spaces at both ends go first, then the run of slashes of either kind at the end: the first
    // row loses its outer spaces and then "\\/", which leaves "/games/et". A text of nothing but
    // slashes comes back empty, even the root.
    const struct
    {
        QString path, expected;
    } cases[] = {
        {"  /games/et\\\\/  ", "/games/et"},
        {"\\", ""},
        {"///", ""},
        {"C:\\", "C:"},
        {"/games/et", "/games/et"},
        {"  ", ""},
        {"\t/games/et/\t", "\t/games/et/\t"}, // only U+0020 counts as a space
        {" a b/ ", "a b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StripTrailingSlashes(c.path), c.expected) << c.path.toStdString();
}

TEST(Drives, TheRootIsTheOnlyDrive)
{
    // Mask 3 has the lowest bit set as mask 1 does and is still refused, so testing that bit alone
    // would not be enough.
    EXPECT_TRUE(DriveMaskExists(1));
    EXPECT_FALSE(DriveMaskExists(2));
    EXPECT_FALSE(DriveMaskExists(3));
    EXPECT_FALSE(DriveMaskExists(0x80000000u));

    // Nothing is created at "/usr/x", so the leading slash has to decide. Letters, digits and a
    // network share name no drive.
    const struct
    {
        QString path;
        bool exists;
    } cases[] = {
        {"/", true},  {"/usr/x", true},          {"", false}, {"c", false}, {"C", false},
        {"1", false}, {"\\\\srv\\share", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveExists(c.path), c.exists) << c.path.toStdString();
}

// resolve() takes its path by value since QString::replace changes the text in place; the row
// keeps its "@" for the failure message.
class PathTests : public test::TempWorld
{
protected:
    // "@" stands for the temporary root, so rows can hold absolute paths.
    QString resolve(QString path) const { return path.replace(u'@', root()); }
};

TEST_F(PathTests, FileAndDirExist)
{
    createFile("files/plain.txt", "x");
    createFile("files/a.txt");
    createDir("files/a-folder");
    createDir("files/sub");
    // A leading dash, spaces, quotes, a non-ASCII letter and a line break in one name: it has to
    // reach the file system unchanged to be found.
    createFile("files/-dash \"q\" é\nline.txt");
    createDir("files/ünï côdé dir");
    QFile::link(absolute("files/sub"), absolute("files/link-to-sub"));
    QFile::link(absolute("files/plain.txt"), absolute("files/link-to-plain"));
    // The link is made but its target is not. Links are followed, so the dangling one counts
    // neither as a file nor as a folder.
    QFile::link(absolute("files/missing"), absolute("files/dangling"));

    // A slash after a folder's name is dropped, but after a file's name it makes the path neither
    // file nor folder. "///" is still the root, while a lone backslash is nothing.
    const struct
    {
        QString path;
        bool isFile, isDir;
    } cases[] = {
        {"@/files/plain.txt", true, false},
        {"@/files/sub", false, true},
        {"@/files/sub//", false, true},
        {"  @/files/sub/  ", false, true},
        {"@/files/sub\\", false, true},
        {"@/files/plain.txt/", false, false},
        {"@/files/missing", false, false},
        {"@/missing/plain.txt", false, false},
        {"@/files/link-to-sub", false, true},
        {"@/files/link-to-plain", true, false},
        {"@/files/dangling", false, false},
        {"@/files/-dash \"q\" é\nline.txt", true, false},
        {"@/files/ünï côdé dir", false, true},
        // Wildcards: the first match in name order decides ("a-folder" before "a.txt").
        {"@/files/*.txt", true, false},
        {"@/files/?lain.*", true, false},
        {"@/files/a*", false, true},
        {"@/files/nomatch*", false, false},
        {"/", false, true},
        {"///", false, true},
        {" / ", false, true},
        {"", false, false},
        {"  ", false, false},
        {"\\", false, false},
    };
    for (const auto& c : cases) {
        const QString path = resolve(c.path);
        // Both helpers are asked about each row, so a file must also be refused as a folder, and a
        // folder as a file.
        EXPECT_EQ(FileExists(path), c.isFile) << "FileExists " << c.path.toStdString();
        EXPECT_EQ(DirExists(path), c.isDir) << "DirExists " << c.path.toStdString();
    }
}

TEST_F(PathTests, IsFileTakesTheNameLiterally)
{
    // "*" and "?" are ordinary characters of a Linux name: a demo "x?.dm_84" has a note only
    // when "x?.dm_84.txt" itself exists, whatever else the folder holds.
    createFile("files/x?.dm_84");
    // The bait: read as a wildcard, "x?.dm_84.txt" matches this name, so FileExists says yes where
    // IsFile must say no.
    createFile("files/xy.dm_84.txt");
    createFile("files/star*");
    createDir("files/d?");
    QFile::link(absolute("files/x?.dm_84"), absolute("files/link-to-x"));
    QFile::link(absolute("files/missing"), absolute("files/dangling"));
    // The byte 0xff cannot occur in UTF-8. The folder is encoded by Qt and the raw bytes are
    // appended to it, so the name reaches open() as it stands here.
    const QByteArray rawName = "odd\xff.dm_84";
    const int fd =
        ::open(QFile::encodeName(absolute("files/")) + rawName, O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    // The two answers part where a pattern finds another file: "star?" matches "star*" but is no
    // file's own name. "d?" does exist, but as a folder, so both say no.
    const struct
    {
        QString path;
        bool isFile, fileExists;
    } cases[] = {
        {"@/files/x?.dm_84", true, true},
        {"@/files/x?.dm_84.txt", false, true},
        {"@/files/*.txt", false, true},
        {"@/files/star*", true, true},
        {"@/files/star?", false, true},
        {"@/files/d?", false, false},
        {"@/files/link-to-x", true, true},
        {"@/files/dangling", false, false},
        {"@/files/xy.dm_84.txt/", false, false},
        {"@/files/" + platform::decodeSystemText(rawName), true, true},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const QString path = resolve(c.path);
        EXPECT_EQ(IsFile(path), c.isFile) << "IsFile " << c.path.toStdString();
        EXPECT_EQ(FileExists(path), c.fileExists) << "FileExists " << c.path.toStdString();
    }
    // Qt cannot name that file, so the test removes it itself.
    ::unlink((QFile::encodeName(absolute("files/")) + rawName).constData());
}

TEST_F(PathTests, ListDirectoryInNameOrderIgnoringCase)
{
    // The three sizes differ, 3, 2 and 1 bytes, so a size given to the wrong entry shows up. Two
    // of the names differ in case alone.
    createFile("list/b.txt", "bbb");
    createFile("list/a.txt", "aa");
    createFile("list/A.txt", "A");
    createFile("list/.hidden");
    createDir("list/Sub");
    QFile::link(absolute("list/Sub"), absolute("list/link-dir"));
    QFile::link(absolute("list/nowhere"), absolute("list/dangling"));
    // A name that is not valid UTF-8 comes back as a text that names the same file again.
    const QByteArray rawName = "bad\xff\xfe name";
    const int fd = ::open(QFile::encodeName(absolute("list/")) + rawName, O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);

    QList<DirEntry> entries;
    // Only the sizes asked for are looked up: here those of the ".txt" files but "b.txt".
    const auto sizeWanted = [](const QString& name) {
        // "b.txt" holds 3 bytes but is not asked for, so its expected size below is 0.
        return name.endsWith(".txt") && name != "b.txt";
    };
    // The result is kept and checked after the unlink: a failed ASSERT leaves the test at once and
    // would leave the oddly named file behind.
    const bool listed = ListDirectory(absolute("list"), entries, sizeWanted);
    // Qt cannot name that file, so the test removes it itself.
    const bool oddFound = FileExists(absolute("list/") + platform::decodeSystemText(rawName));
    ::unlink((QFile::encodeName(absolute("list/")) + rawName).constData());
    ASSERT_TRUE(listed);
    EXPECT_TRUE(oddFound);
    // "link-dir" comes before "Sub" because case is ignored; by character code the capital S would
    // come first. "A.txt" and "a.txt" are equal without case, and the capital goes first. The
    // dangling link is listed too, as no folder.
    const struct
    {
        QString name;
        bool isDir;
        qint64 size;
    } expected[] = {
        {".hidden", false, 0},
        {"A.txt", false, 1},
        {"a.txt", false, 2},
        {"b.txt", false, 0},
        {platform::decodeSystemText(rawName), false, 0},
        {"dangling", false, 0},
        {"link-dir", true, 0},
        {"Sub", true, 0},
    };
    // An ASSERT, since the loop reads as many entries as are expected and a shorter list would be
    // read past its end.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name) << i;
        EXPECT_EQ(entries[i].isDir, expected[i].isDir) << i;
        EXPECT_EQ(entries[i].size, expected[i].size) << i;
    }

    // A folder is the same directory whatever link leads to it.
    DirectoryId list, sub, linked;
    ASSERT_TRUE(ListDirectory(absolute("list"), entries, {}, &list));
    ASSERT_TRUE(ListDirectory(absolute("list/Sub"), entries, {}, &sub));
    ASSERT_TRUE(ListDirectory(absolute("list/link-dir"), entries, {}, &linked));
    EXPECT_EQ(sub, linked);
    // Without this, an id that is the same for every folder would pass the comparison above.
    EXPECT_FALSE(sub == list);

    // Listing fails for a path with nothing there and for one that leads to a plain file.
    EXPECT_FALSE(ListDirectory(absolute("list/missing"), entries));
    EXPECT_FALSE(ListDirectory(absolute("list/b.txt"), entries));
}

} // namespace
} // namespace krellix
