#include "app/libraryservices.h"

#include <QFile>
#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace krellix {
namespace {

// The services over a folder of demos whose first line a reader takes as the map, counting
// how often each reader opens each demo.
class LibraryServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"oasis.dm_84", "radar.dm_84"}) {
            QFile file(demos_.path() + u'/' + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Dropping the six characters of ".dm_84" leaves the map: "oasis.dm_84" holds the line
            // "oasis".
            file.write(QByteArray(name).chopped(6) + '\n');
        }
        library_ = library::DemoLibrary::scan(demos_.path(), {}, nullptr);
        LibraryReaders readers;
        readers.details = [this](const QByteArray& path, std::stop_token) {
            count(detailsRead_, path);
            QFile file(QFile::decodeName(path));
            demo::DemoDetails details;
            details.known = file.open(QIODevice::ReadOnly);
            details.map = QString::fromUtf8(file.readLine().trimmed());
            return details;
        };
        readers.events = [this](const QByteArray& path, std::stop_token) {
            count(eventsRead_, path);
            demo::DemoEvents events;
            events.error = demo::DemoEventsError::None;
            return events;
        };
        services_ = std::make_unique<LibraryServices>(cache_.path(), std::move(readers));
    }

    void count(QHash<QByteArray, int>& reads, const QByteArray& path)
    {
        // Readers on different threads may count into the same hash; the tests compare the hashes
        // without the lock, after finished has arrived.
        QMutexLocker lock(&mutex_);
        // "/tmp/x/oasis.dm_84" counts as "oasis.dm_84", and a name's first read starts from zero.
        ++reads[path.sliced(path.lastIndexOf('/') + 1)];
    }

    void readDetails()
    {
        QList<qint32> demos;
        for (qint32 entry = 0; entry < library_.size(); ++entry)
            if (library_.at(entry).kind == library::LibraryEntry::Kind::Demo)
                demos.append(entry);
        QSignalSpy finished(&services_->detailsLoader(), &store::DetailsLoader::finished);
        // The lambda keeps its own copy of the listing, so a path can still be asked for after
        // this method returns.
        services_->detailsLoader().read(demos, [library = library_](qint32 entry) {
            return QFile::encodeName(library.filePath(entry));
        });
        // A timeout fails the test but leaves only this helper.
        ASSERT_TRUE(finished.wait(10'000));
    }

    void index()
    {
        QSignalSpy finished(&services_->indexer(), &store::LibraryIndexer::finished);
        services_->takeUpListing(library_);
        ASSERT_TRUE(finished.wait(10'000));
    }

    QTemporaryDir demos_;
    QTemporaryDir cache_;
    library::DemoLibrary library_;
    QMutex mutex_;
    QHash<QByteArray, int> detailsRead_;
    QHash<QByteArray, int> eventsRead_;
    // Declared last, so destroyed first: the readers it was given use the mutex and the counts
    // above.
    std::unique_ptr<LibraryServices> services_;
};

TEST_F(LibraryServicesTest, ADemoIsReadOnceWhetherTheTreeOrTheIndexAsksFirst)
{
    const QHash<QByteArray, int> once{{"oasis.dm_84", 1}, {"radar.dm_84", 1}};
    readDetails();
    index();
    EXPECT_EQ(detailsRead_, once);
    EXPECT_EQ(eventsRead_, once);
}

TEST_F(LibraryServicesTest, TheTreeTakesTheDetailsTheIndexerRead)
{
    const QHash<QByteArray, int> once{{"oasis.dm_84", 1}, {"radar.dm_84", 1}};
    index();
    readDetails();
    EXPECT_EQ(detailsRead_, once);
}

} // namespace
} // namespace krellix
