#include "core/store/libraryindexer.h"

#include "core/library/openforwriting.h"
#include "core/library/pathdigest.h"
#include "core/platform/idlepriority.h"
#include "core/platform/memorysettings.h"
#include "core/store/libraryindex.h"
#include "core/store/unwritableindexretry.h"

#include <QHash>
#include <QSet>

#include <fcntl.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace krellix::store {

namespace {

// Demos read and waiting for the writer: beyond these, readers wait, so that a slow disk
// under the index never fills the memory with recordings' events.
constexpr size_t MaxWaitingWrites = 8;

struct Item
{
    QByteArray path;
    QByteArray digest;
    qint64 modifiedNs = 0;
};

struct Written
{
    QByteArray path;
    IndexedDemo demo;
    // The file went away before it was read, or is still being written: nothing to write.
    bool gone = false;
};

// The last of lists given one after the other, its demos taken over given the paths that the
// lists before it gave them.
QList<LibraryIndexer::ListedDemo> lastOf(std::vector<QList<LibraryIndexer::ListedDemo>> lists)
{
    QList<LibraryIndexer::ListedDemo> last = std::move(lists.back());
    lists.pop_back();
    if (lists.empty())
        return last;
    QHash<QByteArray, QByteArray> pathOf;
    for (const QList<LibraryIndexer::ListedDemo>& earlier : lists)
        for (const LibraryIndexer::ListedDemo& demo : earlier)
            if (!demo.path.isEmpty())
                pathOf.insert(demo.digest, demo.path);
    for (LibraryIndexer::ListedDemo& demo : last)
        if (demo.path.isEmpty())
            demo.path = pathOf.value(demo.digest);
    return last;
}

} // namespace

struct LibraryIndexer::Shared
{
    QString folder;
    EventsReader readEvents;
    DetailsReader readDetails;
    LibraryIndexer* owner = nullptr;
    IndexedFacts tellIndexed; // once, then emptied
    JoinsReceiver tellJoins;
    bool joinsTold = false; // by the writer: the names joined were told once the index opened

    std::mutex mutex;
    std::condition_variable readersWake, writerWake, roomToWrite;
    // For the writer to take up: the last one, whose demos taken over may have their paths
    // in the ones before.
    std::vector<QList<ListedDemo>> newLists;
    std::deque<Item> toRead; // the newest first
    QHash<QByteArray, std::stop_source> reading;
    QSet<QByteArray> readAgain; // changed while read: read once more in this list
    std::deque<Written> toWrite;
    std::deque<std::pair<QString, QString>> joinsToWrite; // a name, and the one it is joined to
    QSet<QByteArray> listed;                              // the digests of the list last taken up
    // Of the demos listed and not indexed yet (by the writer only): what reads them when a
    // later list gives no path, having taken them over.
    QHash<QByteArray, Item> staleByDigest;
    bool paused = false;
    bool readersStop = false;
    bool writerStop = false;
    bool abandoned = false; // the readers are not waited for

    std::atomic<int> done = 0;
    std::atomic<int> total = 0;
    std::atomic<bool> progressPosted = false;
    bool finishedPosted = true;                                   // by the writer, once per list
    store::IndexAccess toldAccess = store::IndexAccess::Writable; // by the writer

    std::vector<std::jthread> readers;
    std::jthread writer;

    void read(std::stop_token threadStop);
    void write();
    void takeUp(LibraryIndex& index, QHash<QByteArray, IndexedStamp>& stamps,
                const QList<ListedDemo>& demos, const IndexedFacts& tell);
    void store(LibraryIndex& index, QHash<QByteArray, IndexedStamp>& stamps, Written written);
    // The receiver of what the index holds, once, when the index is open: else none.
    IndexedFacts factsToTell(const LibraryIndex& index);
    // Tries to open an index that could not be written for writing; true when it now is.
    bool reopen(LibraryIndex& index, QHash<QByteArray, IndexedStamp>& stamps);
    void tellAccess(store::IndexAccess access);
};

LibraryIndexer::LibraryIndexer(const QString& folder, EventsReader readEvents,
                               DetailsReader readDetails, int readers, QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>())
{
    shared_->folder = folder;
    shared_->readEvents = std::move(readEvents);
    shared_->readDetails = std::move(readDetails);
    shared_->owner = this;
    shared_->writer = std::jthread([shared = shared_.get()] { shared->write(); });
    // The readers share the state: one that is left to end on its own keeps it.
    for (int i = 0; i < std::max(readers, 1); ++i)
        shared_->readers.emplace_back(
            [shared = shared_](std::stop_token stop) { shared->read(stop); });
}

LibraryIndexer::~LibraryIndexer()
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->readersStop = true;
        for (std::stop_source& reading : shared_->reading)
            reading.request_stop();
    }
    shared_->readersWake.notify_all();
    shared_->roomToWrite.notify_all();
    for (std::jthread& reader : shared_->readers) {
        if (shared_->abandoned)
            reader.detach();
        else
            reader.join();
    }
    {
        std::lock_guard lock(shared_->mutex);
        shared_->writerStop = true;
    }
    shared_->writerWake.notify_all();
    shared_->writer.join();
}

void LibraryIndexer::index(QList<ListedDemo> demos)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->newLists.push_back(std::move(demos));
    }
    shared_->writerWake.notify_all();
}

void LibraryIndexer::index(const QList<QByteArray>& paths)
{
    QList<ListedDemo> demos;
    demos.reserve(paths.size());
    for (const QByteArray& path : paths)
        demos.append({path, library::pathDigest(path)});
    index(std::move(demos));
}

void LibraryIndexer::abandonReadings()
{
    std::lock_guard lock(shared_->mutex);
    shared_->abandoned = true;
}

void LibraryIndexer::tellIndexed(IndexedFacts receiver)
{
    std::lock_guard lock(shared_->mutex);
    shared_->tellIndexed = std::move(receiver);
}

void LibraryIndexer::joinPlayers(const QString& key, const QString& sameAs)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->joinsToWrite.emplace_back(key, sameAs);
    }
    shared_->writerWake.notify_all();
}

void LibraryIndexer::tellJoins(JoinsReceiver receiver)
{
    std::lock_guard lock(shared_->mutex);
    shared_->tellJoins = std::move(receiver);
}

void LibraryIndexer::setPaused(bool paused)
{
    {
        std::lock_guard lock(shared_->mutex);
        shared_->paused = paused;
        // A long recording would otherwise go on being read for many seconds.
        if (paused) {
            for (std::stop_source& reading : shared_->reading)
                reading.request_stop();
        }
    }
    shared_->readersWake.notify_all();
}

bool LibraryIndexer::isPaused() const
{
    std::lock_guard lock(shared_->mutex);
    return shared_->paused;
}

void LibraryIndexer::postProgress()
{
    // One call waiting in the window's queue at a time: it reports the latest figures.
    if (shared_->progressPosted.exchange(true))
        return;
    QMetaObject::invokeMethod(this, &LibraryIndexer::deliverProgress, Qt::QueuedConnection);
}

void LibraryIndexer::deliverProgress()
{
    shared_->progressPosted = false;
    emit progress(shared_->done, shared_->total);
}

void LibraryIndexer::Shared::read(std::stop_token threadStop)
{
    platform::moveThisThreadToIdlePriority();
    for (;;) {
        Item item;
        std::stop_source stop;
        {
            std::unique_lock lock(mutex);
            readersWake.wait(lock, [&] { return readersStop || (!paused && !toRead.empty()); });
            if (readersStop)
                return;
            item = std::move(toRead.front());
            toRead.pop_front();
            if (reading.contains(item.digest))
                continue; // taken up again by a refresh while it was being read
            reading.insert(item.digest, stop);
        }

        Written written{item.path, {}};
        written.demo.digest = item.digest;
        const std::stop_callback forward(threadStop, [&stop] { stop.request_stop(); });
        const std::optional<library::FileStamp> stamp = library::fileStampOf(item.path);
        // A recording still being written is no demo yet: the listing leaves out those that
        // the folder watch saw written, not those a program began before the watch did. It is
        // read once it is closed, when a listing gives it again.
        const bool readable = stamp && library::openForWriting(AT_FDCWD, item.path.constData()) !=
                                           library::OpenForWriting::Yes;
        written.gone = !readable;
        if (readable) {
            written.demo.stamp = *stamp;
            written.demo.details = readDetails(item.path, stop.get_token());
            if (!stop.stop_requested())
                written.demo.events = readEvents(item.path, stop.get_token());
        }

        // A file replaced while it was read gave a reading of neither recording: it is read
        // again, after the others. A second change (a recording still being written) keeps
        // the reading under the stamp from before it, which the next list finds stale.
        const bool changed =
            readable && !stop.stop_requested() && library::fileStampOf(item.path) != stamp;

        std::unique_lock lock(mutex);
        reading.remove(item.digest);
        // Stopped: the demo went away from the list, or the indexer is closing; or a pause,
        // after which the demo is read first.
        if (stop.stop_requested()) {
            if (paused && !readersStop && listed.contains(item.digest))
                toRead.push_front(std::move(item));
            continue;
        }
        if (changed && !readAgain.contains(item.digest)) {
            readAgain.insert(item.digest);
            toRead.push_back(std::move(item));
            readersWake.notify_one();
            continue;
        }
        roomToWrite.wait(lock, [&] { return readersStop || toWrite.size() < MaxWaitingWrites; });
        toWrite.push_back(std::move(written));
        writerWake.notify_one();
    }
}

void LibraryIndexer::Shared::write()
{
    // The writer's share of the processor is small beside the readings'; at the idle nice
    // value a busy machine would starve it, and closing waits for it.
    platform::moveThisThreadToIdleDiskPriority();
    LibraryIndex index(folder);
    QHash<QByteArray, IndexedStamp> stamps = index.stamps();
    tellAccess(index.access());
    QList<ListedDemo> demos; // the last list taken up
    bool closing = false;
    // An index that cannot be written is tried again at every new list, and besides.
    UnwritableIndexRetry retry(index.filePath());
    for (;;) {
        std::unique_lock lock(mutex);
        const auto ready = [&] {
            return writerStop || !newLists.empty() || !toWrite.empty() || !joinsToWrite.empty();
        };
        if (index.access() == store::IndexAccess::Writable) {
            retry.reset();
            writerWake.wait(lock, ready);
        } else if (!writerWake.wait_for(lock, retry.lookAfter(index.access()), ready)) {
            lock.unlock();
            if (retry.due(index.access()) && reopen(index, stamps))
                takeUp(index, stamps, demos, factsToTell(index));
            continue;
        }
        // The program is ending and waits for what is left: the demos read, and the log's
        // checkpoint when the index closes. In the disk's idle class those would wait behind
        // any other program's reading, for seconds on a busy disk.
        if (writerStop && !closing) {
            closing = true;
            platform::moveThisThreadToUsualDiskPriority();
        }
        // A new list first: while demos are read faster than they are written, lists given
        // meanwhile would otherwise wait, each a copy of the whole library, until the last
        // demo is written. The demos read meanwhile are written after it if still listed.
        if (!newLists.empty() && !writerStop) {
            std::vector<QList<ListedDemo>> lists = std::exchange(newLists, {});
            lock.unlock();
            demos = lastOf(std::move(lists));
            reopen(index, stamps);
            takeUp(index, stamps, demos, factsToTell(index));
            // The lists it replaces are freed: below the threshold for mapped blocks, their
            // memory would otherwise stay in the heap.
            platform::returnFreedMemory();
        } else if (!joinsToWrite.empty()) {
            const auto [key, sameAs] = std::move(joinsToWrite.front());
            joinsToWrite.pop_front();
            const JoinsReceiver tell = tellJoins;
            lock.unlock();
            // A join the index cannot keep is told as not made.
            index.writeJoin(key, sameAs);
            if (tell && index.isOpen())
                tell(index.joins());
        } else if (!toWrite.empty()) {
            Written written = std::move(toWrite.front());
            toWrite.pop_front();
            roomToWrite.notify_one();
            const bool listedStill = listed.contains(written.demo.digest);
            lock.unlock();
            if (listedStill)
                store(index, stamps, std::move(written));
        } else if (writerStop) {
            return;
        }
    }
}

LibraryIndexer::IndexedFacts LibraryIndexer::Shared::factsToTell(const LibraryIndex& index)
{
    // What an index that could not be opened holds is told once it opens.
    std::lock_guard lock(mutex);
    return index.isOpen() ? std::exchange(tellIndexed, {}) : nullptr;
}

bool LibraryIndexer::Shared::reopen(LibraryIndex& index, QHash<QByteArray, IndexedStamp>& stamps)
{
    if (index.access() == store::IndexAccess::Writable || !index.reopen())
        return false;
    stamps = index.stamps();
    tellAccess(index.access());
    return true;
}

void LibraryIndexer::Shared::tellAccess(store::IndexAccess access)
{
    if (std::exchange(toldAccess, access) == access)
        return;
    QMetaObject::invokeMethod(
        owner, [owner = owner, access] { emit owner->accessChanged(access); },
        Qt::QueuedConnection);
}

void LibraryIndexer::Shared::takeUp(LibraryIndex& index, QHash<QByteArray, IndexedStamp>& stamps,
                                    const QList<ListedDemo>& demos, const IndexedFacts& tell)
{
    QSet<QByteArray> digests;
    digests.reserve(demos.size());
    std::vector<Item> stale;
    // Indexed from a file that is no longer there: what the index holds of them belongs to
    // another recording.
    QList<QByteArray> replaced;
    int current = 0;
    for (const ListedDemo& demo : demos) {
        if (demo.path.isEmpty()) {
            // Taken over unchanged: current if it was, else still to be read.
            if (digests.contains(demo.digest))
                continue;
            const auto known = stamps.constFind(demo.digest);
            if (known != stamps.cend() && known->isCurrent()) {
                digests.insert(demo.digest);
                ++current;
            } else if (const auto waiting = staleByDigest.constFind(demo.digest);
                       waiting != staleByDigest.cend()) {
                digests.insert(demo.digest);
                stale.push_back(*waiting);
            }
            continue;
        }
        const std::optional<library::FileStamp> stamp = library::fileStampOf(demo.path);
        if (!stamp)
            continue;
        QByteArray digest = demo.digest;
        if (digests.contains(digest))
            continue;
        digests.insert(digest);
        // A demo read by an older reader is as stale as one whose file changed.
        const auto known = stamps.constFind(digest);
        if (known != stamps.cend() && known->file == *stamp && known->isCurrent()) {
            ++current;
            continue;
        }
        if (known != stamps.cend() && known->file != *stamp)
            replaced.append(digest);
        stale.push_back({demo.path, std::move(digest), stamp->modifiedNs});
    }
    staleByDigest.clear();
    for (const Item& item : stale)
        staleByDigest.insert(item.digest, item);
    QList<QByteArray> gone;
    for (auto known = stamps.cbegin(); known != stamps.cend(); ++known)
        if (!digests.contains(known.key()))
            gone.append(known.key());
    if (!gone.isEmpty() && index.remove(gone))
        for (const QByteArray& digest : gone)
            stamps.remove(digest);
    if (!joinsTold && index.isOpen()) {
        std::unique_lock lock(mutex);
        const JoinsReceiver tellNames = tellJoins;
        lock.unlock();
        joinsTold = bool(tellNames);
        if (tellNames)
            tellNames(index.joins());
    }
    if (tell) {
        const QSet<QByteArray> outdated(replaced.cbegin(), replaced.cend());
        index.readSearchFacts([&](const QByteArray& digest, const DemoSearchFacts& facts) {
            if (digests.contains(digest) && !outdated.contains(digest))
                tell(digest, facts);
        });
    }
    if (!replaced.isEmpty())
        QMetaObject::invokeMethod(
            owner, [owner = owner, replaced] { emit owner->outdated(replaced); },
            Qt::QueuedConnection);
    std::stable_sort(stale.begin(), stale.end(),
                     [](const Item& a, const Item& b) { return a.modifiedNs > b.modifiedNs; });

    // An index that cannot be written is searched as it is: reading demos for it would only
    // keep the disk and the processor busy.
    if (index.access() != store::IndexAccess::Writable)
        stale.clear();
    {
        std::lock_guard lock(mutex);
        // A demo read since the list was looked at waits for the writer: not read again.
        std::erase_if(stale, [this](const Item& item) {
            return std::any_of(toWrite.cbegin(), toWrite.cend(), [&](const Written& written) {
                return written.demo.digest == item.digest;
            });
        });
        toRead.assign(std::make_move_iterator(stale.begin()), std::make_move_iterator(stale.end()));
        readAgain.clear();
        for (auto reading = this->reading.begin(); reading != this->reading.end(); ++reading)
            if (!digests.contains(reading.key()))
                reading->request_stop();
        listed = std::move(digests);
        done = current;
        total = int(listed.size());
        finishedPosted = false;
    }
    readersWake.notify_all();
    owner->postProgress();
    if (current == total) {
        finishedPosted = true;
        QMetaObject::invokeMethod(owner, &LibraryIndexer::finished, Qt::QueuedConnection);
    }
}

void LibraryIndexer::Shared::store(LibraryIndex& index, QHash<QByteArray, IndexedStamp>& stamps,
                                   Written written)
{
    const bool kept = !written.gone && index.write(written.demo);
    if (!written.gone && !kept && index.access() != store::IndexAccess::Writable) {
        // The disk took no more: nothing more is read until the index can be written again,
        // and this demo does not count as done.
        {
            std::lock_guard lock(mutex);
            toRead.clear();
        }
        tellAccess(index.access());
        return;
    }
    if (kept) {
        stamps.insert(written.demo.digest, {written.demo.stamp, written.demo.readerVersion, true});
        staleByDigest.remove(written.demo.digest);
        QMetaObject::invokeMethod(
            owner,
            [owner = owner, digest = written.demo.digest,
             facts = store::searchFactsOf(written.demo.details, written.demo.events)] {
                emit owner->demoIndexed(digest, facts);
            },
            Qt::QueuedConnection);
    }
    // A demo that could not be written counts as done too: the next start tries it again.
    ++done;
    owner->postProgress();
    if (done == total && !finishedPosted) {
        finishedPosted = true;
        QMetaObject::invokeMethod(owner, &LibraryIndexer::finished, Qt::QueuedConnection);
    }
}

} // namespace krellix::store
