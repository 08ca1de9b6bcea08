#pragma once

#include "core/demo/demodetails.h"
#include "core/store/detailscache.h"

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

#include <functional>
#include <optional>
#include <stop_token>

namespace krellix::store {

// Where every reader of the library gets a recording's details: the cache when it knows the
// file as it is, else a reading, kept in the cache. Two threads never read one file at once:
// the second waits and takes the first one's reading, so that a demo that the tree and the
// indexer both want is read once. Thread-safe; shared by its users, so that a reader that is
// not waited for at the program's end never outlives it.
class DetailsSource
{
public:
    // Gives nothing known when it saw `stop` requested before it was done.
    using Reader = std::function<demo::DemoDetails(const QByteArray& path, std::stop_token stop)>;

    // `cacheFolder` holds the cache file. The reader is called from several threads at once.
    DetailsSource(const QString& cacheFolder, Reader reader);

    // The details of the file `key` names; none when `stop` came before they were known.
    std::optional<demo::SharedDetails> detailsOf(const DetailsKey& key, std::stop_token stop);
    // The same for the file at `path`: nothing known when there is no such file.
    std::optional<demo::SharedDetails> detailsOf(const QByteArray& path, std::stop_token stop);

    DetailsCache& cache() { return cache_; }

private:
    // Waits while another thread reads the file, then marks it as being read.
    void claimReading(const QByteArray& path);
    void endReading(const QByteArray& path);

    DetailsCache cache_;
    const Reader reader_;
    QMutex readingMutex_;
    QWaitCondition readingEnded_;
    QSet<QByteArray> reading_; // the paths being read now
};

} // namespace krellix::store
