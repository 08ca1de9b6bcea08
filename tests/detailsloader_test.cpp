#include "core/store/detailsloader.h"
#include "tests/demowriter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>

namespace krellix {
namespace {

// Stands in for the recording reader: counts its calls and names the map after the path, so
// that a delivery can be matched to the file it came from.
struct CountingReader
{
    std::atomic<int> calls = 0;

    store::DetailsLoader::Reader reader()
    {
        return [this](const QByteArray& path, std::stop_token) {
            ++calls;
            demo::DemoDetails details;
            details.known = true;
            details.map = QString::fromUtf8(path);
            return details;
        };
    }
};

// Asks for `paths`, numbering them from `first` on.
void readPaths(store::DetailsLoader& loader, const QList<QByteArray>& paths, qint32 first = 0)
{
    QList<qint32> items(paths.size());
    std::iota(items.begin(), items.end(), first);
    loader.read(std::move(items), [paths, first](qint32 item) { return paths.at(item - first); });
}

// What reached the window's thread, item by item.
struct Deliveries
{
    QHash<qint32, int> count;
    QHash<qint32, demo::DemoDetails> details;
    bool offThread = false;

    void listenTo(store::DetailsLoader& loader)
    {
        QObject::connect(&loader, &store::DetailsLoader::detailsRead, &loader,
                         [this](qint32 item, const demo::SharedDetails& read) {
                             offThread = offThread || QThread::currentThread() != qApp->thread();
                             ++count[item];
                             details.insert(item, *read);
                         });
    }
};

bool waitForSignals(QSignalSpy& spy, int count = 1)
{
    QDeadlineTimer deadline(20000);
    while (spy.count() < count && !deadline.hasExpired())
        spy.wait(int(deadline.remainingTime()));
    return spy.count() >= count;
}

class DetailsLoaderTest : public ::testing::Test
{
protected:
    QString cacheFolder() const { return dir_.path() + QStringLiteral("/cache"); }

    // `count` small files under a folder of their own, in the order the window would ask.
    QList<QByteArray> makeDemos(const QString& folder, int count)
    {
        QDir().mkpath(dir_.path() + '/' + folder);
        QList<QByteArray> paths;
        for (int i = 0; i < count; ++i) {
            const QString path =
                QStringLiteral("%1/%2/match%3.dm_84").arg(dir_.path(), folder).arg(i);
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(100 + i, 'x'));
            paths.append(QFile::encodeName(path));
        }
        return paths;
    }

    // One whole run on a fresh loader over the cache folder.
    Deliveries readAll(const QList<QByteArray>& paths, CountingReader& reader)
    {
        store::DetailsLoader loader(cacheFolder(), reader.reader());
        Deliveries deliveries;
        deliveries.listenTo(loader);
        QSignalSpy finished(&loader, &store::DetailsLoader::finished);
        readPaths(loader, paths);
        EXPECT_TRUE(waitForSignals(finished));
        return deliveries;
    }

    QTemporaryDir dir_;
};

TEST_F(DetailsLoaderTest, DeliversEveryPathOnceInTheLoadersThread)
{
    QList<QByteArray> paths = makeDemos(QStringLiteral("demos"), 150);
    const QByteArray gone = QFile::encodeName(dir_.path() + QStringLiteral("/gone.dm_84"));
    const QByteArray folder = QFile::encodeName(dir_.path() + QStringLiteral("/demos"));
    paths.insert(70, gone);
    paths.append(folder);

    CountingReader reader;
    const Deliveries deliveries = readAll(paths, reader);

    EXPECT_FALSE(deliveries.offThread);
    EXPECT_EQ(deliveries.count.size(), paths.size());
    for (qint32 item = 0; item < paths.size(); ++item) {
        EXPECT_EQ(deliveries.count.value(item), 1) << paths.at(item).constData();
        if (deliveries.details.value(item).known) {
            EXPECT_EQ(deliveries.details.value(item).map, QString::fromUtf8(paths.at(item)));
        }
    }
    // What is not a file is not read and shows as unknown.
    EXPECT_EQ(reader.calls, 150);
    EXPECT_FALSE(deliveries.details.value(70).known);
    EXPECT_FALSE(deliveries.details.value(qint32(paths.size() - 1)).known);
}

TEST_F(DetailsLoaderTest, NextStartReadsOnlyWhatChanged)
{
    const QList<QByteArray> paths = makeDemos(QStringLiteral("demos"), 60);
    CountingReader first;
    const Deliveries read = readAll(paths, first);
    ASSERT_EQ(first.calls, 60);

    CountingReader second;
    const Deliveries cached = readAll(paths, second);
    EXPECT_EQ(second.calls, 0);
    for (qint32 item = 0; item < paths.size(); ++item)
        EXPECT_EQ(cached.details.value(item).map, read.details.value(item).map);

    QFile grown(QFile::decodeName(paths.at(10)));
    ASSERT_TRUE(grown.open(QIODevice::Append));
    grown.write("more");
    grown.close();
    CountingReader third;
    readAll(paths, third);
    EXPECT_EQ(third.calls, 1);
}

TEST_F(DetailsLoaderTest, AnEmptyRunFinishes)
{
    CountingReader reader;
    const Deliveries deliveries = readAll({}, reader);
    EXPECT_TRUE(deliveries.count.isEmpty());
}

// The window cancels, or starts over after a refresh, while results of the old run are still
// on their way: none of them may arrive after that.
class StoppedRun : public DetailsLoaderTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(StoppedRun, DeliversNothingMoreOfTheOldRun)
{
    const bool startOver = GetParam();
    const QList<QByteArray> oldRun = makeDemos(QStringLiteral("old"), 300);
    const QList<QByteArray> newRun = makeDemos(QStringLiteral("new"), 30);
    CountingReader reader;
    store::DetailsLoader loader(cacheFolder(), reader.reader());
    QSignalSpy finished(&loader, &store::DetailsLoader::finished);
    Deliveries deliveries;
    deliveries.listenTo(loader);
    // The new run's items follow the old one's, so that each delivery tells its run.
    const qint32 newFirst = qint32(oldRun.size());
    // Stop from the first result's slot, with the rest of its batch not yet handed over.
    QObject::connect(&loader, &store::DetailsLoader::detailsRead, &loader, [&](qint32 item) {
        if (deliveries.count.size() != 1 || item >= newFirst)
            return;
        if (startOver)
            readPaths(loader, newRun, newFirst);
        else
            loader.cancel();
    });
    QSignalSpy delivered(&loader, &store::DetailsLoader::detailsRead);

    readPaths(loader, oldRun);
    ASSERT_TRUE(waitForSignals(delivered));
    if (!startOver)
        readPaths(loader, newRun, newFirst);
    ASSERT_TRUE(waitForSignals(finished));
    // Anything the old run still had queued is dropped; let it come if it were not.
    QCoreApplication::processEvents();

    EXPECT_EQ(finished.count(), 1);
    int fromOldRun = 0;
    for (qint32 item = 0; item < newFirst; ++item)
        fromOldRun += deliveries.count.value(item);
    EXPECT_EQ(fromOldRun, 1);
    for (qint32 item = newFirst; item < newFirst + newRun.size(); ++item)
        EXPECT_EQ(deliveries.count.value(item), 1);
}

INSTANTIATE_TEST_SUITE_P(By, StoppedRun, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NewRead" : "Cancel"; });

TEST_F(DetailsLoaderTest, CancelStopsReadingAfterTheFilesInHand)
{
    const QList<QByteArray> paths = makeDemos(QStringLiteral("demos"), 100);
    // Every read waits at the gate until the test opens it.
    QSemaphore gate;
    std::atomic<int> started = 0;
    CountingReader counting;
    const store::DetailsLoader::Reader inner = counting.reader();
    auto loader = std::make_unique<store::DetailsLoader>(
        cacheFolder(), [&](const QByteArray& path, std::stop_token stop) {
            ++started;
            gate.acquire();
            gate.release();
            return inner(path, stop);
        });
    readPaths(*loader, paths);
    QDeadlineTimer deadline(20000);
    while (started == 0 && !deadline.hasExpired())
        QThread::yieldCurrentThread();
    ASSERT_GT(started, 0);

    loader->cancel();
    gate.release();
    loader.reset(); // waits for the workers
    // Each worker finishes at most the file it had taken.
    EXPECT_LE(counting.calls, QThread::idealThreadCount());
}

TEST_F(DetailsLoaderTest, DestroyedMidRunSavesWhatWasRead)
{
    const QList<QByteArray> paths = makeDemos(QStringLiteral("demos"), 400);
    CountingReader first;
    const store::DetailsLoader::Reader counting = first.reader();
    {
        // As slow as a real reader, so that the run is still going when the loader goes.
        store::DetailsLoader loader(cacheFolder(),
                                    [&](const QByteArray& path, std::stop_token stop) {
                                        QThread::usleep(500);
                                        return counting(path, stop);
                                    });
        QSignalSpy delivered(&loader, &store::DetailsLoader::detailsRead);
        readPaths(loader, paths);
        ASSERT_TRUE(waitForSignals(delivered));
    }
    QCoreApplication::processEvents(); // nothing of the destroyed loader may still arrive

    // Every file was read exactly once over both runs: the first one's results were kept.
    CountingReader second;
    const Deliveries deliveries = readAll(paths, second);
    EXPECT_EQ(first.calls + second.calls, 400);
    EXPECT_EQ(deliveries.count.size(), 400);
}

// Records enough to be walked for seconds: tens of millions.
constexpr qint64 LongDemoRecords = 30'000'000;

// Each F5 cancels the run and starts another over the same files, the window's closing cancels
// the last: a long file's reading stops at once every time, and is never under way twice.
TEST_F(DetailsLoaderTest, ALongFilesReadingStopsAtOnceAndIsNeverDoubled)
{
    const QString path = dir_.path() + QStringLiteral("/long.dm_84");
    ASSERT_TRUE(writeLongDemo(path, SyntheticDemo(), LongDemoRecords));
    const QByteArray huge = QFile::encodeName(path);
    std::atomic<int> started = 0, underWay = 0, mostUnderWay = 0;
    auto loader = std::make_unique<store::DetailsLoader>(
        cacheFolder(), [&](const QByteArray& path, std::stop_token stop) {
            ++started;
            const int now = ++underWay;
            mostUnderWay = std::max<int>(mostUnderWay, now);
            demo::DemoDetails details = demo::readDemoDetails(path, stop);
            --underWay;
            return details;
        });
    const auto waitForStart = [&](int count) {
        QDeadlineTimer deadline(20000);
        while (started < count && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        return started >= count;
    };
    for (int run = 1; run <= 3; ++run) {
        readPaths(*loader, {huge});
        ASSERT_TRUE(waitForStart(run));
    }

    QElapsedTimer sinceClose;
    sinceClose.start();
    loader.reset();
    EXPECT_LT(sinceClose.elapsed(), 500);
    EXPECT_EQ(mostUnderWay, 1);
    // A reading that was stopped is not remembered as a file of which nothing is known.
    EXPECT_FALSE(store::DetailsCache(cacheFolder()).lookup(*store::detailsKeyOf(huge)));
}

} // namespace
} // namespace krellix
