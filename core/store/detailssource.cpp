#include "core/store/detailssource.h"

#include <QMutexLocker>
#include <QScopeGuard>

namespace krellix::store {

DetailsSource::DetailsSource(const QString& cacheFolder, Reader reader)
    : cache_(cacheFolder), reader_(std::move(reader))
{
}

std::optional<demo::SharedDetails> DetailsSource::detailsOf(const QByteArray& path,
                                                            std::stop_token stop)
{
    const std::optional<DetailsKey> key = detailsKeyOf(path);
    if (!key)
        return demo::nothingKnown(); // gone, or not a file: nothing to read or worth remembering
    return detailsOf(*key, stop);
}

std::optional<demo::SharedDetails> DetailsSource::detailsOf(const DetailsKey& key,
                                                            std::stop_token stop)
{
    if (std::optional<demo::SharedDetails> cached = cache_.lookup(key))
        return cached;
    claimReading(key.path);
    const auto claimed = qScopeGuard([&] { endReading(key.path); });
    // The thread that held it may have read it meanwhile.
    if (std::optional<demo::SharedDetails> cached = cache_.lookup(key))
        return cached;
    if (stop.stop_requested())
        return std::nullopt;
    demo::DemoDetails details = reader_(key.path, stop);
    // A reading that was stopped tells nothing about the file.
    if (!details.known && stop.stop_requested())
        return std::nullopt;
    return cache_.store(key, std::move(details));
}

void DetailsSource::claimReading(const QByteArray& path)
{
    // The other reading belongs to a run that was cancelled (a run asks for each file once)
    // or to the indexer, so it ends within a few hundred records.
    QMutexLocker lock(&readingMutex_);
    while (reading_.contains(path))
        readingEnded_.wait(&readingMutex_);
    reading_.insert(path);
}

void DetailsSource::endReading(const QByteArray& path)
{
    QMutexLocker lock(&readingMutex_);
    reading_.remove(path);
    readingEnded_.wakeAll();
}

} // namespace krellix::store
