#pragma once

#include "core/demo/demodetails.h"
#include "core/store/detailssource.h"
#include "core/store/fileswithothernames.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace krellix::store {

// Reads the details of demo recordings on a thread pool and hands them to the thread the
// loader lives in (the window's), answering from the cache whatever it already knows. The
// caller numbers the recordings; the workers make each one's path themselves, so that the
// window never builds thousands of paths. Results reach the window only through the signals,
// in small batches so that its event loop keeps running. A file is never read by two workers
// at once, and a run that is cancelled stops its readings where they are.
class DetailsLoader : public QObject
{
    Q_OBJECT

public:
    using Reader = DetailsSource::Reader;
    // The path of the recording the caller numbered `item`; called from several threads.
    using PathOf = std::function<QByteArray(qint32 item)>;

    // `cacheFolder` holds the cache file (detailsCacheFolder() in the program). The reader is
    // called from several threads at once.
    explicit DetailsLoader(const QString& cacheFolder, Reader reader = demo::readDemoDetails,
                           QObject* parent = nullptr);
    // Cancels the run, waits for the workers (whose readings stop at once) and saves what was
    // read.
    ~DetailsLoader() override;

    // Reads the recordings in the given order (those the user sees first), after cancelling
    // whatever an earlier call still had to read.
    void read(QList<qint32> items, PathOf pathOf);
    // Stops the current run and its readings: no result of it is delivered after this returns.
    void cancel();

    // Where the workers get the details, for the library's other readers (the indexer) too.
    std::shared_ptr<DetailsSource> source() const { return source_; }

    // The files read so far that other names lead to and that changed since (see
    // FilesWithOtherNames): the folder watch cannot tell of them.
    QList<QByteArray> takeChangedFilesWithOtherNames() { return otherNames_.takeChanged(); }

signals:
    void detailsRead(qint32 item, const krellix::demo::SharedDetails& details);
    // Every item of the run was delivered and the cache saved.
    void finished();

private:
    struct Run;
    struct Result
    {
        qint32 item;
        demo::SharedDetails details;
    };
    using Batch = QList<Result>;

    void work(Run& run);
    // None when the run was stopped before the file's details were known.
    std::optional<demo::SharedDetails> detailsOf(const QByteArray& path, std::stop_token stop);
    void post(const Run& run, Batch batch, bool last);
    // Hands over what the workers have read since the last handover.
    void handOver();
    void deliver(quint64 generation, const Batch& batch, bool last);

    const std::shared_ptr<DetailsSource> source_;
    FilesWithOtherNames otherNames_;
    std::shared_ptr<Run> run_; // the current run, on the loader's thread
    QTimer handoverTimer_;
    // Bumped by every read() and cancel(): workers and queued batches of older runs see a
    // number that is no longer current and stop or are dropped.
    std::atomic<quint64> generation_ = 0;
    QThreadPool pool_; // last member: destroyed (and waited for) before everything it uses
};

} // namespace krellix::store
