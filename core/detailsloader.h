#pragma once

#include "core/demodetails.h"
#include "core/detailscache.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace krellix {

// Reads the details of demo recordings on a thread pool and hands them to the thread the
// loader lives in (the window's), answering from the cache whatever it already knows. The
// caller numbers the recordings; the workers make each one's path themselves, so that the
// window never builds thousands of paths. Results reach the window only through the signals,
// in small batches so that its event loop keeps running.
class DetailsLoader : public QObject
{
    Q_OBJECT

public:
    using Reader = std::function<DemoDetails(const QByteArray& path)>;
    // The path of the recording the caller numbered `item`; called from several threads.
    using PathOf = std::function<QByteArray(qint32 item)>;

    // `cacheFolder` holds the cache file (detailsCacheFolder() in the program). The reader is
    // called from several threads at once.
    explicit DetailsLoader(
        const QString& cacheFolder,
        Reader reader = [](const QByteArray& path) { return readDemoDetails(path); },
        QObject* parent = nullptr);
    // Cancels the run, waits for the workers and saves what was read.
    ~DetailsLoader() override;

    // Reads the recordings in the given order (those the user sees first), after cancelling
    // whatever an earlier call still had to read.
    void read(QList<qint32> items, PathOf pathOf);
    // Stops the current run: no result of it is delivered after this returns.
    void cancel();

signals:
    void detailsRead(qint32 item, const krellix::SharedDetails& details);
    // Every item of the run was delivered and the cache saved.
    void finished();

private:
    struct Run;
    struct Result
    {
        qint32 item;
        SharedDetails details;
    };
    using Batch = QList<Result>;

    void work(Run& run);
    SharedDetails detailsOf(const QByteArray& path);
    void post(const Run& run, Batch batch, bool last);
    void deliver(quint64 generation, const Batch& batch, bool last);

    DetailsCache cache_;
    const Reader reader_;
    // Bumped by every read() and cancel(): workers and queued batches of older runs see a
    // number that is no longer current and stop or are dropped.
    std::atomic<quint64> generation_ = 0;
    QThreadPool pool_; // last member: destroyed (and waited for) before everything it uses
};

} // namespace krellix
