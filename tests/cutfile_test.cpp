/*
 * Checks how a cut gets its file name and how it reaches the disk. The name comes from the demo's
 * path and the range in milliseconds, and a number is added when the name is taken. Writing then
 * creates that file whole or reports an errno value, leaving an existing file as it was.
 */
#include "core/library/cutfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace krellix::library {
namespace {

TEST(CutName, BesideTheDemoAfterItsRange)
{
    // Times round to the nearest second: 95400 gives 1-35, 9999 gives 0-10, and -300 gives 0-00.
    // These names hold only while no such files exist.
    const struct
    {
        const char* demo;
        qint32 from;
        qint32 to;
        const char* name;
    } cases[] = {
        {"/demos/match.dm_84", 65000, 95400, "/demos/match_1-05-1-35.dm_84"},
        {"match.dm_84", 0, 9999, "match_0-00-0-10.dm_84"},
        {"/demos/a.b.dm_71", 600000, 3599000, "/demos/a.b_10-00-59-59.dm_71"},
        {"/demos/noextension", 1000, 2000, "/demos/noextension_0-01-0-02"},
        {"/demos/.hidden", 1000, 2000, "/demos/.hidden_0-01-0-02"},
        {"/demos/before start.dm_84", -300, 61499, "/demos/before start_0-00-1-01.dm_84"},
        {"/demos/final.tv_84", 5000, 20000, "/demos/final_0-05-0-20.dm_84"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutNameFor(c.demo, c.from, c.to), c.name) << c.demo;
}

TEST(CutName, NumberedWhenTheNameIsTaken)
{
    QTemporaryDir dir;
    // Never created: the name depends only on this path and on what already stands beside it.
    const QString demo = dir.filePath("m.dm_84");
    const QString first = dir.filePath("m_0-00-0-01.dm_84");
    ASSERT_TRUE(writeNewFile(first, "x"));
    EXPECT_EQ(cutNameFor(demo, 0, 1000), dir.filePath("m_0-00-0-01 (2).dm_84"));
    // A link that points nowhere holds its name too.
    ASSERT_EQ(::symlink("nowhere", QFile::encodeName(dir.filePath("m_0-00-0-01 (2).dm_84"))), 0);
    EXPECT_EQ(cutNameFor(demo, 0, 1000), dir.filePath("m_0-00-0-01 (3).dm_84"));
}

TEST(WriteNewFile, WritesWholeOrNothingAndNeverOverAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.dm_84");
    // Starts at neither 0 nor an errno value, so the 0 below must come from the call.
    int error = -1;
    ASSERT_TRUE(writeNewFile(path, "recording", &error));
    EXPECT_EQ(error, 0);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "recording");
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // umask can only be read by setting it, so it is put back at once; a mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask); // as any new file, not the temporary's own

    EXPECT_FALSE(writeNewFile(path, "other", &error));
    EXPECT_EQ(error, EEXIST);
    // The first readAll left the position at the end, where another would return nothing.
    written.seek(0);
    EXPECT_EQ(written.readAll(), "recording");

    EXPECT_FALSE(writeNewFile(dir.filePath("missing/cut.dm_84"), "other", &error));
    EXPECT_EQ(error, ENOENT);
    // No temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"cut.dm_84"});
}

} // namespace
} // namespace krellix::library
