#pragma once

#include "core/demo/demodetails.h"
#include "core/library/filestamp.h"
#include "core/library/pathdigest.h"

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QMutex>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace krellix::store {

// What a recording's details depend on: a file keeps its cached details only while it keeps
// its path, its size, its modification time, and what no copy can give another file (`touch`
// copies a modification time, `mv` brings another file under the name): its inode number and
// its change time.
struct DetailsKey
{
    QByteArray path; // the bytes the system knows the file by
    library::FileStamp stamp;
    // Not part of the key: see library::FoundFile.
    bool hasOtherNames = false;

    // Whether both name the same file in the same state.
    bool sameFileAs(const DetailsKey& other) const
    {
        return path == other.path && stamp == other.stamp;
    }
};

// The key of the regular file at `path` (links followed); none when there is no such file.
std::optional<DetailsKey> detailsKeyOf(const QByteArray& path);

// The folder that holds the details cache: `$XDG_CACHE_HOME/krellix`, or `~/.cache/krellix`
// when that variable is unset or not an absolute path; empty for an account without a home.
QString detailsCacheFolder();

// The details of recordings already read, kept in one file of a given folder so that a
// second start reads nothing again. The file is read on first use, so creating a cache costs
// nothing on the window's thread. A damaged file counts as an empty cache and is replaced by
// the next save. Every member may be called from any thread.
class DetailsCache
{
public:
    // Which entries a save writes: all known ones, or only those looked up or stored since the
    // file was read (after reading a whole library, the others belong to files gone from it).
    enum class Keep
    {
        All,
        Used
    };

    explicit DetailsCache(QString folder);

    QString filePath() const;

    // The details stored under the key, when every part of it matches.
    std::optional<demo::SharedDetails> lookup(const DetailsKey& key);
    // Keeps the details read for the key and gives them back as the cache holds them: texts
    // that many recordings repeat (maps, servers, players) are held once for all of them.
    demo::SharedDetails store(const DetailsKey& key, demo::DemoDetails details);

    // Writes the file atomically (a new file beside it, then renamed over the name, which
    // replaces a link there rather than what it points to), creating the folder when needed,
    // unless the file already holds what it would write. Keep::Used also forgets the other
    // entries. False when the file could not be written.
    bool save(Keep keep);

private:
    struct Entry
    {
        library::FileStamp stamp;
        // Of a file of which nothing is known, the one empty block that all such files share.
        demo::SharedDetails details;
    };
    using Entries = QHash<library::PathDigest, Entry>;

    void loadOnce(); // with mutex_ held
    // None when the file exists but is damaged; an empty cache when there is no file. With
    // mutex_ held.
    std::optional<Entries> readFile(const QString& path);
    demo::SharedDetails shared(demo::DemoDetails details); // with mutex_ held
    void intern(QString& text);                            // with mutex_ held
    static bool writeEntries(QIODevice& file, const Entries& entries);

    const QString folder_;
    QMutex mutex_;
    QMutex saveMutex_; // one writer of the file at a time, in the order saves were asked
    bool loaded_ = false;
    bool modified_ = false; // the file differs from entries_ beyond what Keep::Used drops
    Entries entries_;
    QSet<library::PathDigest> used_;
    QSet<QString> texts_; // every text of the details held, once
};

} // namespace krellix::store
