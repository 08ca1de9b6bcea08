#pragma once

#include "core/demo/demodetails.h"
#include "core/demo/demoevents.h"
#include "core/library/filestamp.h"
#include "core/players/namejoins.h"
#include "core/store/indexconnection.h"
#include "core/store/searchfacts.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <stop_token>

namespace krellix::store {

// Keeps the library index (LibraryIndex) up to date in the background: reads the demos it
// lacks, whose files changed or that an older reader read, newest first, on reader threads at
// idle priority, and writes each one from a single writer thread, so that two writes never
// interleave. What an earlier run indexed and is still current is not read again. Results
// reach the thread the indexer lives in (the window's) only through its signals.
class LibraryIndexer : public QObject
{
    Q_OBJECT

public:
    // Both readers are called from several threads at once.
    using EventsReader =
        std::function<demo::DemoEvents(const QByteArray& path, std::stop_token stop)>;
    using DetailsReader =
        std::function<demo::DemoDetails(const QByteArray& path, std::stop_token stop)>;

    // `folder` holds the index (the details cache's folder in the program).
    LibraryIndexer(const QString& folder, EventsReader readEvents = demo::readDemoEvents,
                   DetailsReader readDetails = demo::readDemoDetails, int readers = 2,
                   QObject* parent = nullptr);
    // Stops the readings under way and waits for the threads (see abandonReadings()); what was
    // read is written.
    ~LibraryIndexer() override;

    // A demo of the library: its path as the system knows it, or only its path's digest where
    // the listing took the demo over unchanged from the one before (the folder watch saw no
    // change to it), so that a refresh neither builds its path nor asks the disk about it.
    struct ListedDemo
    {
        QByteArray path; // empty for a demo taken over
        QByteArray digest;
    };

    // Brings the index to the library's demos: forgets the demos no longer there and reads
    // those new or changed. A later call (a refresh) replaces the list: only readings of demos
    // that went away are stopped.
    void index(QList<ListedDemo> demos);
    // The same for demos given by their paths alone: each is asked about.
    void index(const QList<QByteArray>& paths);

    // As it takes up the first list, the indexer tells `receiver`, from its own thread, what
    // the index holds of each listed demo already indexed, except those whose file changed
    // since. Call before the first index().
    using IndexedFacts =
        std::function<void(const QByteArray& digest, const store::DemoSearchFacts& facts)>;
    void tellIndexed(IndexedFacts receiver);

    // Keeps in the index that the player known by `key` (players::nameKey()) is the same as the
    // one known by `sameAs`, or no longer joined to any when `sameAs` is empty; written on the
    // writer's thread like the demos, so that it is kept however busy the indexer is.
    void joinPlayers(const QString& key, const QString& sameAs);
    // The indexer tells `receiver`, from its own thread, the names joined as the index keeps
    // them: as it takes up the first list, and after each join. Call before the first index().
    using JoinsReceiver = std::function<void(const players::NameJoins& joins)>;
    void tellJoins(JoinsReceiver receiver);

    // From now on the destructor does not wait for the readers, which end on their own at the
    // next record they read: at idle priority a busy machine may leave them waiting for the
    // processor for seconds. For the end of the program, whose readers are readDemoEvents and
    // readDemoDetails.
    void abandonReadings();

    // A paused indexer starts no reading; those under way finish.
    void setPaused(bool paused);
    bool isPaused() const;

signals:
    // `done` of the `total` demos of the library are indexed and current. Comes often while
    // indexing, but never faster than the window can take it.
    void progress(int done, int total);
    // One demo was read and written: what the search now knows of it.
    void demoIndexed(const QByteArray& digest, const krellix::store::DemoSearchFacts& facts);
    // Every demo of the last list is indexed.
    void finished();
    // The index can no longer be written, or can again. One that cannot be written (a full
    // disk, a read-only folder) is searched as it is, no demo is read for it, and it is tried
    // again at every list and every minute, and on a full disk within seconds of room made.
    void accessChanged(krellix::store::IndexAccess access);
    // What was indexed of these demos (by digest) is of a file that changed since: it no
    // longer tells what they hold. Comes before they are read again.
    void outdated(const QList<QByteArray>& digests);

private:
    struct Shared;

    void postProgress();
    void deliverProgress();

    // Shared with the threads, which outlive nothing: the destructor joins them.
    std::shared_ptr<Shared> shared_;
};

} // namespace krellix::store
