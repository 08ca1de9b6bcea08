#include "core/store/detailsloader.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>

#include <sys/resource.h>
#include <unistd.h>

namespace krellix::store {

namespace {

// Results are handed over in batches: one queued call per result would flood the window's
// event queue, one per run would show nothing until the end. Each batch is cheap enough for
// the window to take between two repaints, and 30 ms bring the first rows' details in soon.
// Batches of 200 rather than 20 took a rename on 20,000 demos from 38 to 27 ms of the window's
// processor time, the queued calls being most of the cost of a result from the cache; 1,000
// rather than 200 took it from 28.7 to 26 ms, the window being woken 20 times instead of 100.
// Besides full batches, the window takes what is ready every 30 ms, whatever the workers are
// busy with: no result waits for a huge file that another worker reads.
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
    std::stop_source stop;
    QList<qint32> items;
    PathOf pathOf;
    std::atomic<qsizetype> next = 0;
    std::atomic<int> workers = 0;

    QMutex mutex;
    Batch pending;
};

DetailsLoader::DetailsLoader(const QString& cacheFolder, Reader reader, QObject* parent)
    : QObject(parent), source_(std::make_shared<DetailsSource>(cacheFolder, std::move(reader)))
{
    pool_.setMaxThreadCount(QThread::idealThreadCount());
    handoverTimer_.setInterval(BatchMs);
    connect(&handoverTimer_, &QTimer::timeout, this, &DetailsLoader::handOver);
}

DetailsLoader::~DetailsLoader()
{
    cancel();
    pool_.waitForDone();
    source_->cache().save(DetailsCache::Keep::All);
}

void DetailsLoader::read(QList<qint32> items, PathOf pathOf)
{
    cancel();
    auto run = std::make_shared<Run>();
    run->generation = generation_;
    run->items = std::move(items);
    run->pathOf = std::move(pathOf);
    run_ = run;
    handoverTimer_.start();
    // At least one worker, so that an empty run finishes like any other.
    const int workers = int(std::clamp<qsizetype>(run->items.size(), 1, pool_.maxThreadCount()));
    run->workers = workers;
    for (int i = 0; i < workers; ++i)
        pool_.start([this, run] { work(*run); });
}

void DetailsLoader::cancel()
{
    ++generation_;
    handoverTimer_.stop();
    if (run_)
        run_->stop.request_stop();
    run_.reset();
}

void DetailsLoader::work(Run& run)
{
    lowerThisThreadsPriority();
    const std::stop_token stop = run.stop.get_token();
    while (!stop.stop_requested()) {
        const qsizetype index = run.next++;
        if (index >= run.items.size())
            break;
        const qint32 item = run.items.at(index);
        std::optional<demo::SharedDetails> details = detailsOf(run.pathOf(item), stop);
        if (!details)
            break;
        Batch ready;
        {
            QMutexLocker lock(&run.mutex);
            run.pending.append({item, *std::move(details)});
            if (run.pending.size() >= BatchSize)
                ready.swap(run.pending);
        }
        if (!ready.isEmpty())
            post(run, std::move(ready), false);
    }
    // The last worker out hands over the rest; the others have posted theirs already, so
    // finished() comes after every result.
    if (--run.workers > 0 || stop.stop_requested())
        return;
    post(run, std::move(run.pending), false);
    source_->cache().save(DetailsCache::Keep::Used);
    post(run, {}, true);
}

std::optional<demo::SharedDetails> DetailsLoader::detailsOf(const QByteArray& path,
                                                            std::stop_token stop)
{
    const std::optional<DetailsKey> key = detailsKeyOf(path);
    if (!key)
        return demo::nothingKnown(); // gone, or not a file: nothing to read or worth remembering
    // Only the tree's readings are remembered: the window asks which of them changed.
    otherNames_.remember(*key);
    return source_->detailsOf(*key, stop);
}

void DetailsLoader::handOver()
{
    if (!run_)
        return;
    Batch batch;
    {
        QMutexLocker lock(&run_->mutex);
        batch.swap(run_->pending);
    }
    deliver(run_->generation, batch, false);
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
    if (last && generation == generation_) {
        handoverTimer_.stop();
        run_.reset();
        emit finished();
    }
}

} // namespace krellix::store
