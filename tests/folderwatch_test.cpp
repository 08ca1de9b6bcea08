#include "core/library/cutfile.h"
#include "core/library/demolibrary.h"
#include "core/library/folderwatch.h"
#include "tests/fixture.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <functional>

namespace krellix::test {
namespace {

using library::FolderWatch;

class FolderWatchReports : public TempWorld
{
protected:
    // Collects the reports of one change in the watched folder; what collect() said of them.
    bool collectAfter(FolderWatch& watch, const std::function<void()>& change)
    {
        change();
        pollfd waiting{watch.descriptor(), POLLIN, 0};
        if (::poll(&waiting, 1, 5000) != 1) {
            ADD_FAILURE() << "no report came";
            return false;
        }
        return watch.collect();
    }
};

TEST_F(FolderWatchReports, AChangeIsCompleteOnceTheFileIsClosedAndReportsWaitForTheScan)
{
    const QString folder = createDir(demoDir());
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderFd, 0);
    FolderWatch watch;
    ASSERT_TRUE(watch);
    const int watched = watch.watch(folderFd);
    ASSERT_GE(watched, 0);
    createDir(folder + "/gone");
    const int goneFd =
        ::open(QFile::encodeName(folder + "/gone").constData(), O_RDONLY | O_DIRECTORY);
    const int goneWatch = watch.watch(goneFd);
    ::close(goneFd);
    ASSERT_GE(goneWatch, 0);
    watch.take(); // the folder made above

    QFile recording(folder + "/match.dm_84");
    EXPECT_FALSE(collectAfter(watch, [&] { ASSERT_TRUE(recording.open(QIODevice::WriteOnly)); }));
    for (int write = 0; write < 3; ++write) {
        EXPECT_FALSE(collectAfter(watch, [&] {
            recording.write("part");
            recording.flush();
        })) << write;
    }
    EXPECT_TRUE(collectAfter(watch, [&] { recording.close(); }));
    EXPECT_TRUE(collectAfter(watch, [&] { createDir(folder + "/cup"); }));
    EXPECT_TRUE(collectAfter(watch, [&] {
        QFile::rename(createFile(root() + "/download.dm_84"), folder + "/download.dm_84");
    }));
    // A cut Krellix writes for the game to play, and its removal once played, change nothing.
    const QString replay = folder + "/_krx_play_1_1.dm_84";
    EXPECT_FALSE(collectAfter(watch, [&] {
        ASSERT_TRUE(library::writeNewFile(replay, "cut", nullptr, library::NewFile::Temporary));
    }));
    EXPECT_FALSE(collectAfter(watch, [&] { ASSERT_TRUE(QFile::remove(replay)); }));
    // A watch the scan ends for a folder it no longer lists tells of no change.
    EXPECT_FALSE(collectAfter(watch, [&] { watch.unwatch(goneWatch); }));

    // The scan takes what was collected, each name once however often it was written.
    const FolderWatch::Changes changes = watch.take();
    EXPECT_FALSE(changes.overflowed);
    ASSERT_TRUE(changes.names.contains(watched));
    EXPECT_EQ(changes.names.at(watched),
              (std::vector<QByteArray>{"match.dm_84", "cup", "download.dm_84"}));
    EXPECT_TRUE(watch.take().names.empty());
    ::close(folderFd);
}

// What the watch knows of the files being written: from their making or their first write
// until they are closed, under the name they have.
TEST_F(FolderWatchReports, KnowsWhichFilesAreStillBeingWritten)
{
    const QString folder = createDir(demoDir());
    // Opened by a program that began before the watch.
    QFile earlier(folder + "/earlier.dm_84");
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folderFd, 0);
    FolderWatch watch;
    const int watched = watch.watch(folderFd);
    ASSERT_GE(watched, 0);
    const auto written = [&](const QByteArray& name) {
        return watch.isBeingWritten(watched, name);
    };

    QFile recording(folder + "/match.dm_84");
    collectAfter(watch, [&] { ASSERT_TRUE(recording.open(QIODevice::WriteOnly)); });
    EXPECT_TRUE(written("match.dm_84"));
    // Its first write tells that a file a listing may show is being written: a change.
    EXPECT_TRUE(collectAfter(watch, [&] {
        earlier.write("part");
        earlier.flush();
    }));
    EXPECT_TRUE(written("earlier.dm_84"));
    EXPECT_FALSE(collectAfter(watch, [&] {
        earlier.write("more");
        earlier.flush();
    }));

    // Moved while being written, under its new name only; removed, forgotten.
    collectAfter(watch, [&] { QFile::rename(folder + "/match.dm_84", folder + "/moved.dm_84"); });
    EXPECT_FALSE(written("match.dm_84"));
    EXPECT_TRUE(written("moved.dm_84"));
    collectAfter(watch, [&] { QFile::remove(folder + "/earlier.dm_84"); });
    EXPECT_FALSE(written("earlier.dm_84"));
    EXPECT_TRUE(watch.hasFilesBeingWritten(watched));
    EXPECT_TRUE(collectAfter(watch, [&] { recording.close(); }));
    EXPECT_FALSE(written("moved.dm_84"));
    EXPECT_FALSE(watch.hasFilesBeingWritten(watched));
    ::close(folderFd);
}

TEST_F(FolderWatchReports, ALibraryThatFollowsTheDiskHearsOfFoldersItReadsAtEveryScan)
{
    // A link in the demo folder: its listing is read again at every scan, never taken over.
    createFile(demoDir() + "/old.dm_84");
    ASSERT_TRUE(QFile::link(createDir(root() + "/elsewhere"), demoDir() + "/linked"));
    const library::DemoLibrary first =
        library::DemoLibrary::scan(demoDir(), {}, nullptr, library::FolderWatching::Always);
    const std::shared_ptr<FolderWatch> watch = first.folderWatch();
    ASSERT_TRUE(watch);
    EXPECT_TRUE(collectAfter(*watch, [&] { createFile(demoDir() + "/new.dm_84"); }));

    // The next scan reads that folder again and goes on hearing of it.
    const library::DemoLibrary second =
        library::DemoLibrary::scan(demoDir(), {}, &first, library::FolderWatching::Always);
    EXPECT_EQ(second.folderWatch(), watch);
    EXPECT_EQ(second.size(), 3);
    EXPECT_TRUE(collectAfter(*watch, [&] { QFile::remove(demoDir() + "/old.dm_84"); }));
}

} // namespace
} // namespace krellix::test
