#pragma once

#include "core/demo/demodetails.h"
#include "core/demo/demoevents.h"
#include "core/library/filestamp.h"
#include "core/players/namejoins.h"
#include "core/store/indexconnection.h"
#include "core/store/searchfacts.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace krellix::store {

// One demo as the library index holds it.
struct IndexedDemo
{
    QByteArray digest;                            // pathDigest() of the demo's path
    library::FileStamp stamp;                     // of the file read
    int readerVersion = demo::EventReaderVersion; // of the reading that gave the events
    demo::DemoDetails details;
    // Its kills and each player's kills and deaths; chat lines and announcements are not kept,
    // only whether there were announcements (of dynamite) for the search.
    demo::DemoEvents events;
};

// What tells whether an indexed demo is current: the file that was read, and the version of
// the reading.
struct IndexedStamp
{
    library::FileStamp file;
    int readerVersion = 0;
    // Its players' figures and moments are kept: a demo indexed before the index kept them is
    // read again.
    bool figuresKept = false;

    bool isCurrent() const { return readerVersion == demo::EventReaderVersion && figuresKept; }
    bool operator==(const IndexedStamp&) const = default;
};

// What Krellix has read from the library's demos, in one SQLite database in the cache folder:
// each demo's details, players and kills, known by its path's digest and current while its
// file's stamp and the reader's version are. A damaged or foreign file in its place is set
// aside (renamed beside it) and a new index begun, whenever the damage shows; an index from
// before the reader's version was kept is taken over, its demos counted as read by the first
// reader. An index that cannot be written (a full disk, a read-only folder) is kept as it is
// and read as it is, until reopen() finds it writable. Each demo is written in a transaction
// of its own, so that a crash loses at most the demo being written.
// One thread uses an index: the connection belongs to the thread that opened it.
class LibraryIndex
{
public:
    explicit LibraryIndex(const QString& folder);
    ~LibraryIndex();
    LibraryIndex(const LibraryIndex&) = delete;
    LibraryIndex& operator=(const LibraryIndex&) = delete;

    QString filePath() const;
    // Where a damaged or foreign file found in the index's place was moved.
    static QString setAsidePath(const QString& indexPath);
    // Open for reading: an index that cannot be written may still be read.
    bool isOpen() const;
    store::IndexAccess access() const;
    // Opens the index again when it could not be written; true when it can be now.
    bool reopen();

    // The stamp of every demo indexed, by digest.
    QHash<QByteArray, IndexedStamp> stamps();
    // Replaces what the index holds of the demo. False when it could not be written.
    bool write(const IndexedDemo& demo);
    bool remove(const QList<QByteArray>& digests);

    std::optional<IndexedDemo> read(const QByteArray& digest);
    // Each indexed demo as the search knows it, in the order they were indexed. A demo read by
    // an older reader, or whose players' figures were not kept, counts as not indexed: it is
    // read again.
    void readSearchFacts(
        const std::function<void(const QByteArray& digest, store::DemoSearchFacts facts)>& take);
    // Each indexed demo's details.
    void readDetails(
        const std::function<void(const QByteArray& digest, demo::DemoDetails details)>& take);

    // The names the user joined (playerjoins.cpp); none when the index cannot be read.
    players::NameJoins joins();
    // Keeps that `name` is the same player as `sameAs`, or no longer the same as anyone when
    // `sameAs` is empty. False when it could not be written.
    bool writeJoin(const QString& name, const QString& sameAs);

private:
    enum class OpenMode
    {
        Write,
        Read,
        Unchanging, // read as a file that nothing changes: without the log's shared memory
    };
    enum class Opened
    {
        Yes,
        No,      // for a reason that leaves the file as it is (see access())
        Damaged, // the file is damaged or another program's
    };

    void open();
    void close();
    Opened openFile(OpenMode mode);
    void noteUnwritable(Opened opened);
    void startAfresh(); // sets the file aside and begins an empty index
    // Runs `job` in the connection's state; a job that meets damage sets the file aside and
    // starts afresh, and is tried once more when `retry`.
    template <typename Job> bool guarded(Job job, bool retry);
    // The same for a job that writes: none while the index cannot be written, and a failure
    // of the disk's making leaves it unwritable.
    template <typename Job> bool changing(Job job, bool retry);

    const QString folder_;
    const QString connectionName_;
    std::unique_ptr<store::IndexConnection> connection_;
    store::IndexAccess access_ = store::IndexAccess::Failing;
};

} // namespace krellix::store
