#include "core/detailsloader.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace krellix {

namespace {

// Results are handed over in batches: one queued call per result would flood the window's
// event queue, one per run would show nothing until the end. Each batch is cheap enough for
// the window to take between two repaints, and 30 ms bring the first rows' details in soon.
// Batches of 200 rather than 20 took a rename on 20,000 demos from 38 to 27 ms of the window's
// processor time, the queued calls being most of the cost of a result from the cache; 1,000
// rather than 200 took it from 28.7 to 26 ms, the window being woken 20 times instead of 100.
constexpr qsizetype BatchSize = 1000;
constexpr qint64 BatchMs = 30;

// Readers run a little below the window's thread, so that a busy machine delays the reading
// rather than the window.
constexpr int ReaderNiceness = 5;

void lowerThisThreadsPriority()
{
    ::setpriority(PRIO_PROCESS, ::gettid(), ReaderNiceness);
}

} // namespace

// One call of read(): the items, the next one to take, and the results not yet handed over.
struct DetailsLoader::Run
{
    quint64 generation = 0;
    QList<qint32> items;
    PathOf pathOf;
    std::atomic<qsizetype> next = 0;
    std::atomic<int> workers = 0;

    QMutex mutex;
    Batch pending;
    QElapsedTimer sinceHandover;
};

DetailsLoader::DetailsLoader(const QString& cacheFolder, Reader reader, QObject* parent)
    : QObject(parent), cache_(cacheFolder), reader_(std::move(reader))
{
    pool_.setMaxThreadCount(QThread::idealThreadCount());
}

DetailsLoader::~DetailsLoader()
{
    cancel();
    pool_.waitForDone();
    cache_.save(DetailsCache::Keep::All);
}

void DetailsLoader::read(QList<qint32> items, PathOf pathOf)
{
    cancel();
    auto run = std::make_shared<Run>();
    run->generation = generation_;
    run->items = std::move(items);
    run->pathOf = std::move(pathOf);
    run->sinceHandover.start();
    // At least one worker, so that an empty run finishes like any other.
    const int workers = int(std::clamp<qsizetype>(run->items.size(), 1, pool_.maxThreadCount()));
    run->workers = workers;
    for (int i = 0; i < workers; ++i)
        pool_.start([this, run] { work(*run); });
}

void DetailsLoader::cancel()
{
    ++generation_;
}

void DetailsLoader::work(Run& run)
{
    lowerThisThreadsPriority();
    while (generation_ == run.generation) {
        const qsizetype index = run.next++;
        if (index >= run.items.size())
            break;
        const qint32 item = run.items.at(index);
        Result result{item, detailsOf(run.pathOf(item))};
        Batch ready;
        {
            QMutexLocker lock(&run.mutex);
            run.pending.append(std::move(result));
            if (run.pending.size() >= BatchSize || run.sinceHandover.elapsed() >= BatchMs) {
                ready.swap(run.pending);
                run.sinceHandover.restart();
            }
        }
        if (!ready.isEmpty())
            post(run, std::move(ready), false);
    }
    // The last worker out hands over the rest; the others have posted theirs already, so
    // finished() comes after every result.
    if (--run.workers > 0 || generation_ != run.generation)
        return;
    post(run, std::move(run.pending), false);
    cache_.save(DetailsCache::Keep::Used);
    post(run, {}, true);
}

SharedDetails DetailsLoader::detailsOf(const QByteArray& path)
{
    const std::optional<DetailsKey> key = detailsKeyOf(path);
    if (!key)
        return nothingKnown(); // gone, or not a file: nothing to read or worth remembering
    if (std::optional<SharedDetails> cached = cache_.lookup(*key))
        return *std::move(cached);
    return cache_.store(*key, reader_(path));
}

void DetailsLoader::post(const Run& run, Batch batch, bool last)
{
    if (batch.isEmpty() && !last)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, generation = run.generation, batch = std::move(batch), last] {
            deliver(generation, batch, last);
        },
        Qt::QueuedConnection);
}

void DetailsLoader::deliver(quint64 generation, const Batch& batch, bool last)
{
    // A receiver may cancel or start another run from its slot: check before each signal.
    for (const Result& result : batch) {
        if (generation != generation_)
            return;
        emit detailsRead(result.item, result.details);
    }
    if (last && generation == generation_)
        emit finished();
}

} // namespace krellix
