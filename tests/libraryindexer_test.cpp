#include "core/library/pathdigest.h"
#include "core/store/libraryindex.h"
#include "core/store/libraryindexer.h"
#include "tests/privatedisk.h"
#include "tests/secondwriter.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utime.h>

namespace krellix {
namespace {

// Demo files whose first line a fake reader takes as the map, and a record of the readings.
class LibraryIndexerTest : public ::testing::Test
{
protected:
    // A smaller age means a newer file, which is read earlier. Calling it again with the same name
    // replaces the content and the time, which makes the demo count as changed.
    QByteArray createDemo(const QString& name, const QByteArray& map, int ageSeconds)
    {
        const QString path = demos_.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(map + '\n');
        // Closed before the time is set, since a write flushed later would change the time again.
        file.close();
        const time_t when = ::time(nullptr) - ageSeconds;
        const utimbuf times{when, when};
        ::utime(QFile::encodeName(path).constData(), &times);
        return QFile::encodeName(path);
    }

    // An indexer whose readers take the file's first line as the map, and record each path
    // read, where they ran and at which priority.
    std::unique_ptr<store::LibraryIndexer> indexer(int readers = 1)
    {
        const auto readEvents = [this](const QByteArray& path, std::stop_token stop) {
            {
                QMutexLocker lock(&mutex_);
                read_.append(QFileInfo(QFile::decodeName(path)).fileName().toUtf8());
                niceness_ = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
                ioClass_ = int(::syscall(SYS_ioprio_get, 1, ::gettid()) >> 13);
            }
            // A demo named "replaced" is replaced by another recording while its first reading
            // goes on, as a player may do while it is being indexed.
            if (path.contains("replaced") && !replaced_) {
                replaced_ = true;
                QFile file(QFile::decodeName(path));
                EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("goldrush, the new recording\n");
            }
            // A demo named "slow" is read until the reading is stopped.
            QDeadlineTimer deadline(10'000);
            while (path.contains("slow") && !stop.stop_requested() && !deadline.hasExpired())
                QThread::yieldCurrentThread();
            if (stop.stop_requested()) {
                QMutexLocker lock(&mutex_);
                ++stopped_;
            }
            demo::DemoEvents events;
            events.error = stop.stop_requested() ? demo::DemoEventsError::Cancelled
                                                 : demo::DemoEventsError::None;
            events.players = {{0, QStringLiteral("^3Blaze"), 1, 2, 0}};
            return events;
        };
        const auto readDetails = [](const QByteArray& path, std::stop_token) {
            QFile file(QFile::decodeName(path));
            demo::DemoDetails details;
            details.known = file.open(QIODevice::ReadOnly);
            details.map = QString::fromUtf8(file.readLine().trimmed());
            return details;
        };
        return std::make_unique<store::LibraryIndexer>(cache_.path(), readEvents, readDetails,
                                                       readers);
    }

    // Indexes `paths` and waits until every demo is; the last progress reported.
    std::pair<int, int> indexAll(store::LibraryIndexer& indexer, const QList<QByteArray>& paths)
    {
        QSignalSpy finished(&indexer, &store::LibraryIndexer::finished);
        std::pair<int, int> last{-1, -1};
        const QMetaObject::Connection told = QObject::connect(
            &indexer, &store::LibraryIndexer::progress, [&last](int done, int total) {
                last = {done, total};
            });
        const auto untold = qScopeGuard([&told] { QObject::disconnect(told); });
        indexer.index(paths);
        EXPECT_TRUE(finished.wait(10'000));
        // The progress call posted before finished() has been delivered.
        QCoreApplication::processEvents();
        return last;
    }

    // Also empties the list, so each call returns just the names added since the one before.
    QStringList read()
    {
        QMutexLocker lock(&mutex_);
        return std::exchange(read_, {});
    }

    QString indexedMap(const QByteArray& path)
    {
        store::LibraryIndex index(cache_.path());
        const std::optional<store::IndexedDemo> demo = index.read(library::pathDigest(path));
        return demo ? demo->details.map : QStringLiteral("(not indexed)");
    }

    QTemporaryDir demos_, cache_;
    QMutex mutex_;
    QStringList read_;
    int niceness_ = 0;
    int ioClass_ = 0;
    int stopped_ = 0;
    bool replaced_ = false;
};

TEST_F(LibraryIndexerTest, ReadsNewestFirstAndOnlyWhatChangedSinceTheLastStart)
{
    const QByteArray oasis = createDemo("oasis.dm_84", "oasis", 300);
    const QByteArray radar = createDemo("radar.dm_84", "radar", 100);
    const QByteArray battery = createDemo("battery.dm_84", "battery", 200);
    {
        const auto first = indexer();
        QSignalSpy indexed(first.get(), &store::LibraryIndexer::demoIndexed);
        EXPECT_EQ(indexAll(*first, {oasis, radar, battery}), std::pair(3, 3));
        EXPECT_EQ(read(), QStringList({"radar.dm_84", "battery.dm_84", "oasis.dm_84"}));
        ASSERT_EQ(indexed.size(), 3);
        const auto facts = indexed[0][1].value<store::DemoSearchFacts>();
        EXPECT_EQ(facts.map, QStringLiteral("radar"));
        EXPECT_EQ(facts.killers, QStringList({"^3Blaze"}));
    }
    EXPECT_EQ(niceness_, 19);
    EXPECT_EQ(ioClass_, 3); // idle

    // The next start: one demo rewritten, one gone, one new.
    createDemo("radar.dm_84", "radar_b3", 50);
    QFile::remove(QFile::decodeName(battery));
    const QByteArray adler = createDemo("adlernest.dm_84", "adlernest", 400);
    auto second = indexer();
    QHash<QByteArray, QString> told;
    second->tellIndexed([&](const QByteArray& digest, const store::DemoSearchFacts& facts) {
        told.insert(digest, facts.map);
    });
    QSignalSpy outdated(second.get(), &store::LibraryIndexer::outdated);
    EXPECT_EQ(indexAll(*second, {oasis, radar, adler}), std::pair(3, 3));
    EXPECT_EQ(read(), QStringList({"radar.dm_84", "adlernest.dm_84"}));
    // What was read of the old radar is not told as the demo's, nor of the demo gone.
    EXPECT_EQ(told, (QHash<QByteArray, QString>{{library::pathDigest(oasis), "oasis"}}));
    ASSERT_EQ(outdated.size(), 1);
    EXPECT_EQ(outdated[0][0].value<QList<QByteArray>>(),
              QList<QByteArray>({library::pathDigest(radar)}));
    second.reset();
    EXPECT_EQ(indexedMap(radar), QStringLiteral("radar_b3"));
    EXPECT_EQ(indexedMap(battery), QStringLiteral("(not indexed)"));
    EXPECT_EQ(store::LibraryIndex(cache_.path()).stamps().size(), 3);
}

// An index that cannot be opened at all at the start (its folder is not there as a folder) is
// opened at a later list, and what it holds is told then.
TEST_F(LibraryIndexerTest, WhatAnIndexOpenedLateHoldsIsToldWhenItOpens)
{
    const QByteArray oasis = createDemo("oasis.dm_84", "oasis", 300);
    indexAll(*indexer(), {oasis});
    const QString folder = cache_.path();
    ASSERT_TRUE(QDir().rename(folder, folder + ".away"));
    QFile inTheWay(folder);
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();

    const auto later = indexer();
    QHash<QByteArray, QString> told;
    later->tellIndexed([&](const QByteArray& digest, const store::DemoSearchFacts& facts) {
        told.insert(digest, facts.map);
    });
    QSignalSpy progress(later.get(), &store::LibraryIndexer::progress);
    later->index({oasis});
    ASSERT_TRUE(progress.wait(10'000));
    EXPECT_TRUE(told.isEmpty());

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().rename(folder + ".away", folder));
    later->index({oasis});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 10'000));
    EXPECT_EQ(told, (QHash<QByteArray, QString>{{library::pathDigest(oasis), "oasis"}}));
}

// A recording that a program began writing before the listing could know it is listed, but is
// not read until it is closed: its reading would be of part of it.
TEST_F(LibraryIndexerTest, ADemoStillBeingWrittenIsReadOnceClosed)
{
    const QByteArray oasis = createDemo("oasis.dm_84", "oasis", 300);
    const QByteArray recording = QFile::encodeName(demos_.path() + "/recording.dm_84");
    test::SecondWriter game(QFile::decodeName(recording));
    ASSERT_TRUE(game.started() && game.write("rad"));
    const auto indexing = indexer();
    EXPECT_EQ(indexAll(*indexing, {oasis, recording}), std::pair(2, 2));
    EXPECT_EQ(read(), QStringList({"oasis.dm_84"}));

    ASSERT_TRUE(game.write("ar\n"));
    ASSERT_TRUE(game.finish());
    EXPECT_EQ(indexAll(*indexing, {oasis, recording}), std::pair(2, 2));
    EXPECT_EQ(read(), QStringList({"recording.dm_84"}));
    EXPECT_EQ(indexedMap(recording), QStringLiteral("radar"));
}

TEST_F(LibraryIndexerTest, ReadsAgainWhatAnOlderReaderRead)
{
    const QByteArray oasis = createDemo("oasis.dm_84", "oasis", 300);
    const QByteArray radar = createDemo("radar.dm_84", "radar", 100);
    EXPECT_EQ(indexAll(*indexer(), {oasis, radar}), std::pair(2, 2));
    EXPECT_EQ(read().size(), 2);
    {
        // Radar as an older reader left it: other facts, no kills.
        store::LibraryIndex index(cache_.path());
        store::IndexedDemo older = index.read(library::pathDigest(radar)).value();
        older.readerVersion = demo::EventReaderVersion - 1;
        older.details.map = QStringLiteral("radar_old");
        older.events = demo::DemoEvents();
        ASSERT_TRUE(index.write(older));
    }

    const auto again = indexer();
    QHash<QByteArray, bool> told;
    again->tellIndexed([&](const QByteArray& digest, const store::DemoSearchFacts& facts) {
        told.insert(digest, facts.indexed);
    });
    QSignalSpy progress(again.get(), &store::LibraryIndexer::progress);
    EXPECT_EQ(indexAll(*again, {oasis, radar}), std::pair(2, 2));
    EXPECT_EQ(read(), QStringList({"radar.dm_84"}));
    EXPECT_EQ(progress.first(), QVariantList({1, 2})) << "radar was not counted as indexed";
    EXPECT_EQ(told, (QHash<QByteArray, bool>{{library::pathDigest(oasis), true},
                                             {library::pathDigest(radar), false}}));
    {
        store::LibraryIndex index(cache_.path());
        const store::IndexedDemo current = index.read(library::pathDigest(radar)).value();
        EXPECT_EQ(current.readerVersion, demo::EventReaderVersion);
        EXPECT_EQ(current.details.map, QStringLiteral("radar"));
        EXPECT_EQ(current.events.players.size(), 1);
    }

    EXPECT_EQ(indexAll(*indexer(), {oasis, radar}), std::pair(2, 2));
    EXPECT_TRUE(read().isEmpty()) << "both are current";

    // Oasis as an index kept it before it kept the players' figures: read again too.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "before");
        db.setDatabaseName(cache_.path() + QStringLiteral("/library.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        query.prepare(QStringLiteral("UPDATE demo SET figures = NULL WHERE digest = ?"));
        query.addBindValue(library::pathDigest(oasis));
        ASSERT_TRUE(query.exec());
    }
    QSqlDatabase::removeDatabase("before");
    EXPECT_EQ(indexAll(*indexer(), {oasis, radar}), std::pair(2, 2));
    EXPECT_EQ(read(), QStringList({"oasis.dm_84"}));
}

// A reading of a file that changed under it is of neither recording: it is thrown away and the
// file read again.
TEST_F(LibraryIndexerTest, ReadsAgainADemoReplacedWhileItWasRead)
{
    const QByteArray demo = createDemo("replaced.dm_84", "oasis", 60);
    const auto indexing = indexer();
    indexAll(*indexing, {demo});
    EXPECT_EQ(read(), QStringList({"replaced.dm_84", "replaced.dm_84"}));
    EXPECT_EQ(indexedMap(demo), QStringLiteral("goldrush, the new recording"));
}

TEST_F(LibraryIndexerTest, ARefreshStopsOnlyTheReadingsOfDemosThatWentAway)
{
    const QByteArray slow = createDemo("slow.dm_84", "slow", 10);
    const QByteArray oasis = createDemo("oasis.dm_84", "oasis", 300);
    auto indexing = indexer();
    QSignalSpy finished(indexing.get(), &store::LibraryIndexer::finished);
    indexing->index({slow, oasis});
    QStringList started;
    for (QDeadlineTimer deadline(10'000); started.isEmpty() && !deadline.hasExpired();)
        started = read();
    ASSERT_EQ(started, QStringList({"slow.dm_84"}));

    QFile::remove(QFile::decodeName(slow));
    indexing->index({oasis});
    ASSERT_TRUE(finished.wait(10'000));
    EXPECT_EQ(read(), QStringList({"oasis.dm_84"}));
    EXPECT_EQ(stopped_, 1);
    indexing.reset();
    EXPECT_EQ(indexedMap(slow), QStringLiteral("(not indexed)"));
}

TEST_F(LibraryIndexerTest, APausedIndexerReadsNothingUntilResumed)
{
    const QByteArray oasis = createDemo("oasis.dm_84", "oasis", 300);
    const auto indexing = indexer(2);
    indexing->setPaused(true);
    QSignalSpy progress(indexing.get(), &store::LibraryIndexer::progress);
    QSignalSpy finished(indexing.get(), &store::LibraryIndexer::finished);
    indexing->index({oasis});
    ASSERT_TRUE(progress.wait(10'000));
    EXPECT_EQ(progress.last(), QVariantList({0, 1}));
    EXPECT_FALSE(finished.wait(300));
    EXPECT_TRUE(read().isEmpty());

    indexing->setPaused(false);
    EXPECT_TRUE(finished.wait(10'000));
    EXPECT_EQ(read(), QStringList({"oasis.dm_84"}));
}

// A refresh that took demos over gives only their digests: the indexer asks the disk about
// none of them, counts those indexed as current and still reads those it had not read yet,
// even when the list that named them was replaced before it was taken up.
TEST_F(LibraryIndexerTest, DemosTakenOverAreNotAskedAboutAndThoseNotReadYetAreStillRead)
{
    const QByteArray oasis = createDemo("oasis.dm_84", "oasis", 300);
    const auto indexing = indexer(2);
    indexAll(*indexing, {oasis});
    EXPECT_EQ(read(), QStringList({"oasis.dm_84"}));

    const QByteArray radar = createDemo("radar.dm_84", "radar", 200);
    indexing->setPaused(true);
    QSignalSpy progress(indexing.get(), &store::LibraryIndexer::progress);
    indexing->index({{oasis, library::pathDigest(oasis)}, {radar, library::pathDigest(radar)}});
    // Replaced at once by a refresh that took both over: radar's path comes from the first.
    indexing->index({{{}, library::pathDigest(oasis)}, {{}, library::pathDigest(radar)}});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !progress.isEmpty() && progress.last() == QVariantList({1, 2});
    }));
    // The oasis file is gone without the listing knowing: taken over, it is not asked about.
    ASSERT_TRUE(QFile::remove(QFile::decodeName(oasis)));
    QSignalSpy finished(indexing.get(), &store::LibraryIndexer::finished);
    progress.clear();
    indexing->index({{{}, library::pathDigest(oasis)}, {{}, library::pathDigest(radar)}});
    ASSERT_TRUE(progress.wait(10'000));
    indexing->setPaused(false);
    ASSERT_TRUE(finished.wait(10'000));
    EXPECT_EQ(read(), QStringList({"radar.dm_84"}));
    EXPECT_EQ(indexedMap(radar), "radar");
    EXPECT_EQ(indexedMap(oasis), "oasis");
}

// A pause stops the reading under way at once, and a resume reads that demo from its start.
TEST_F(LibraryIndexerTest, APauseStopsTheReadingUnderWay)
{
    const QByteArray slow = createDemo("slow.dm_84", "slow", 10);
    const auto indexing = indexer();
    indexing->index({slow});
    QStringList started;
    for (QDeadlineTimer deadline(10'000); started.isEmpty() && !deadline.hasExpired();)
        started = read();
    ASSERT_EQ(started, QStringList({"slow.dm_84"}));

    indexing->setPaused(true);
    QDeadlineTimer withinASecond(1000);
    while (!withinASecond.hasExpired() && [&] {
        QMutexLocker lock(&mutex_);
        return stopped_ == 0;
    }())
        QThread::msleep(5);
    EXPECT_EQ(stopped_, 1);
    QThread::msleep(100);
    EXPECT_TRUE(read().isEmpty()) << "nothing is read while paused";

    indexing->setPaused(false);
    started.clear();
    for (QDeadlineTimer deadline(10'000); started.isEmpty() && !deadline.hasExpired();)
        started = read();
    EXPECT_EQ(started, QStringList({"slow.dm_84"}));
}

} // namespace
// A full disk under the index is no damage: the index is searched as it is, nothing is read
// for it, and indexing goes on once there is room.
TEST_F(LibraryIndexerTest, WaitsForRoomOnAFullDiskAndGoesOnOnceThereIs)
{
    const QByteArray oasis = createDemo("oasis.dm_84", "oasis", 300);
    const QByteArray radar = createDemo("radar.dm_84", "radar", 100);
    QString skipped;
    // The disk is the thread's own, and the indexer's threads share it.
    std::thread([&] {
        test::PrivateDisk disk;
        if (!disk.mount(cache_.path(), 512)) {
            skipped = disk.error();
            return;
        }
        EXPECT_EQ(indexAll(*indexer(), {oasis}), std::pair(1, 1));
        read();
        ASSERT_TRUE(disk.fill()) << disk.error().toStdString();

        auto indexing = indexer();
        QSignalSpy access(indexing.get(), &store::LibraryIndexer::accessChanged);
        QSignalSpy progress(indexing.get(), &store::LibraryIndexer::progress);
        QSignalSpy finished(indexing.get(), &store::LibraryIndexer::finished);
        QStringList told;
        indexing->tellIndexed([&](const QByteArray&, const store::DemoSearchFacts& facts) {
            told.append(facts.map);
        });
        indexing->index({oasis, radar});
        ASSERT_TRUE(progress.wait(10'000));
        EXPECT_EQ(progress.last(), QVariantList({1, 2}));
        ASSERT_EQ(access.size(), 1);
        EXPECT_EQ(access[0][0].value<store::IndexAccess>(), store::IndexAccess::DiskFull);
        EXPECT_EQ(told, QStringList({"oasis"}));
        EXPECT_FALSE(finished.wait(300));
        EXPECT_TRUE(read().isEmpty()) << "nothing is read that could not be written";

        // Room made again is found within seconds, without waiting for the next list.
        ASSERT_TRUE(disk.makeRoom()) << disk.error().toStdString();
        QElapsedTimer sinceRoom;
        sinceRoom.start();
        EXPECT_TRUE(finished.wait(10'000));
        EXPECT_LT(sinceRoom.elapsed(), 10'000);
        EXPECT_EQ(read(), QStringList({"radar.dm_84"}));
        ASSERT_EQ(access.size(), 2);
        EXPECT_EQ(access[1][0].value<store::IndexAccess>(), store::IndexAccess::Writable);
        indexing.reset();
        EXPECT_EQ(indexedMap(radar), QStringLiteral("radar"));
    }).join();
    if (!skipped.isEmpty())
        GTEST_SKIP() << "no disk of its own can be mounted here: " << skipped.toStdString();
}

} // namespace krellix
