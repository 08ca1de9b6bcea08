// The library index's file: opening it, its tables and their versions, and what is done with a
// file that is damaged or cannot be written.

#include "core/store/libraryindex.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUrl>

#include <array>
#include <atomic>
#include <vector>

namespace krellix::store {

namespace {

const QString FileName = QStringLiteral("library.sqlite");
// "KRXL": what tells Krellix's index from another program's database.
constexpr qint64 ApplicationId = 0x4B52584C;
// Raise whenever the tables change: an index of another version is begun again, except one
// that Migrations bring up to date.
constexpr qint64 SchemaVersion = 4;

// The statements that take an index of an older version to the next, keeping what it holds:
// Migrations[v - 1] takes version v to v + 1.
// Which name (without colour codes, case folded) the user told is the same player as which.
const char* const PlayerJoinTable =
    "CREATE TABLE player_join (name TEXT PRIMARY KEY, same_as TEXT NOT NULL) WITHOUT ROWID";

const std::array<std::vector<const char*>, SchemaVersion - 1> Migrations = {{
    // Kept from version 2 on: what an older index holds was read by the first reader.
    {"ALTER TABLE demo ADD COLUMN reader INTEGER NOT NULL DEFAULT 1"},
    // Version 3: what the game announced about objectives, and each player's best highlights.
    {"ALTER TABLE demo ADD COLUMN objectives INTEGER NOT NULL DEFAULT 0",
     "ALTER TABLE player ADD COLUMN best_multikill INTEGER NOT NULL DEFAULT 0",
     "ALTER TABLE player ADD COLUMN best_spree INTEGER NOT NULL DEFAULT 0"},
    // Version 4: each demo's figures of its players and its moments, which the demos indexed
    // before lack until they are read again, and the names the user joined.
    {"ALTER TABLE demo ADD COLUMN figures BLOB", PlayerJoinTable},
}};

const char* const Schema[] = {
    "CREATE TABLE demo ("
    " id INTEGER PRIMARY KEY, digest BLOB NOT NULL UNIQUE,"
    " size INTEGER NOT NULL, modified_ns INTEGER NOT NULL, inode INTEGER NOT NULL,"
    " changed_ns INTEGER NOT NULL, reader INTEGER NOT NULL,"
    " known INTEGER NOT NULL, protocol INTEGER, map TEXT, server TEXT, game_name TEXT,"
    " mod_folder TEXT, mod_version TEXT, recording_client INTEGER, recorded_by TEXT,"
    " first_time INTEGER, last_time INTEGER, recorded_at INTEGER,"
    " events_error INTEGER NOT NULL, events_protocol INTEGER NOT NULL,"
    " events_game_name TEXT, events_recording_client INTEGER NOT NULL,"
    " events_first_time INTEGER NOT NULL, events_last_time INTEGER NOT NULL,"
    " team_kills INTEGER NOT NULL, weapons TEXT, objectives INTEGER NOT NULL, figures BLOB)",
    // The players the details list, in their order, then the others the events saw, with
    // each one's kills and deaths.
    "CREATE TABLE player ("
    " demo INTEGER NOT NULL REFERENCES demo(id) ON DELETE CASCADE, position INTEGER NOT NULL,"
    " client INTEGER NOT NULL, name TEXT, plain_name TEXT,"
    " team INTEGER NOT NULL, kills INTEGER NOT NULL, deaths INTEGER NOT NULL,"
    " in_details INTEGER NOT NULL, in_events INTEGER NOT NULL,"
    " best_multikill INTEGER NOT NULL, best_spree INTEGER NOT NULL,"
    " PRIMARY KEY (demo, position)) WITHOUT ROWID",
    "CREATE TABLE kill_list ("
    " demo INTEGER PRIMARY KEY REFERENCES demo(id) ON DELETE CASCADE, packed BLOB)",
    PlayerJoinTable,
};

QString nextConnectionName()
{
    static std::atomic<int> counter = 0;
    return QStringLiteral("krellix-library-index-%1").arg(++counter);
}

} // namespace

LibraryIndex::LibraryIndex(const QString& folder)
    : folder_(folder), connectionName_(nextConnectionName())
{
    open();
}

LibraryIndex::~LibraryIndex()
{
    close();
}

void LibraryIndex::close()
{
    connection_.reset();
    QSqlDatabase::removeDatabase(connectionName_);
}

QString LibraryIndex::filePath() const
{
    return folder_ + u'/' + FileName;
}

QString LibraryIndex::setAsidePath(const QString& indexPath)
{
    return indexPath + QStringLiteral(".damaged");
}

bool LibraryIndex::isOpen() const
{
    return connection_ && connection_->database.isOpen();
}

store::IndexAccess LibraryIndex::access() const
{
    return access_;
}

bool LibraryIndex::reopen()
{
    if (access_ != store::IndexAccess::Writable)
        open();
    return access_ == store::IndexAccess::Writable;
}

void LibraryIndex::open()
{
    // A folder that cannot be made fails the opening, which says why.
    QDir().mkpath(folder_);
    const Opened opened = openFile(OpenMode::Write);
    if (opened == Opened::Yes) {
        access_ = store::IndexAccess::Writable;
        return;
    }
    if (opened == Opened::Damaged) {
        startAfresh();
        return;
    }
    // A full disk or a read-only folder is no damage: the index is kept as it is and read as
    // it is, and its writer tries again later. Read-only, SQLite still wants the log's shared
    // memory; where that cannot be made either, the file is read as one that nothing changes,
    // which is what it is while nobody can write it.
    noteUnwritable(opened);
    if (openFile(OpenMode::Read) != Opened::Yes && openFile(OpenMode::Unchanging) != Opened::Yes)
        connection_.reset();
}

void LibraryIndex::noteUnwritable(Opened opened)
{
    const int failure = opened == Opened::No && connection_ ? connection_->lastFailure : 0;
    const store::IndexAccess why = store::accessAfterFailure(filePath(), failure);
    access_ = why == store::IndexAccess::Writable ? store::IndexAccess::Failing : why;
}

LibraryIndex::Opened LibraryIndex::openFile(OpenMode mode)
{
    close();
    connection_ = std::make_unique<store::IndexConnection>();
    store::IndexConnection& c = *connection_;
    c.database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    switch (mode) {
    case OpenMode::Write:
        c.database.setDatabaseName(filePath());
        break;
    case OpenMode::Read:
        c.database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        c.database.setDatabaseName(filePath());
        break;
    case OpenMode::Unchanging:
        c.database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        c.database.setDatabaseName(QUrl::fromLocalFile(filePath()).toString(QUrl::FullyEncoded) +
                                   QStringLiteral("?immutable=1"));
        break;
    }
    const auto failed = [&c] { return c.damaged ? Opened::Damaged : Opened::No; };
    if (!c.database.open()) {
        c.failed(c.database.lastError());
        return failed();
    }
    const std::optional<qint64> application = c.number("PRAGMA application_id");
    const std::optional<qint64> version = c.number("PRAGMA user_version");
    const std::optional<qint64> tables = c.number("SELECT count(*) FROM sqlite_schema");
    if (!application || !version || !tables)
        return failed();
    // Another program's database is left as it is, to be set aside.
    if (*application != ApplicationId && *tables != 0)
        return Opened::Damaged;
    // Read as it is, or not at all: an index of another version is taken up when it can be
    // written.
    if (mode != OpenMode::Write)
        return *application == ApplicationId && *version == SchemaVersion ? Opened::Yes
                                                                          : Opened::No;
    // Each demo's transaction reaches the disk at the log's checkpoints rather than at once: a
    // crash of the program loses nothing committed, a power cut at most the last demos
    // written, and neither the file's consistency.
    if (!c.run("PRAGMA journal_mode=WAL") || !c.run("PRAGMA synchronous=NORMAL") ||
        !c.run("PRAGMA foreign_keys=ON"))
        return failed();
    if (*application == ApplicationId && *version == SchemaVersion)
        return Opened::Yes;
    if (!c.begin())
        return failed();
    const bool built = [&] {
        if (*application == ApplicationId && *version >= 1 && *version < SchemaVersion) {
            for (qint64 from = *version; from < SchemaVersion; ++from)
                for (const char* statement : Migrations[size_t(from - 1)])
                    if (!c.run(statement))
                        return false;
            return true;
        }
        // An index of another version: what it holds is read again.
        if (*application == ApplicationId)
            for (const char* table : {"kill_list", "player", "demo", "player_join"})
                c.run(qPrintable(
                    QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(table))));
        for (const char* statement : Schema)
            if (!c.run(statement))
                return false;
        return true;
    }();
    if (!built) {
        c.database.rollback();
        return failed();
    }
    c.run(qPrintable(QStringLiteral("PRAGMA application_id=%1").arg(ApplicationId)));
    c.run(qPrintable(QStringLiteral("PRAGMA user_version=%1").arg(SchemaVersion)));
    return c.commit() ? Opened::Yes : failed();
}

void LibraryIndex::startAfresh()
{
    close();
    const QString path = filePath();
    const QString aside = setAsidePath(path);
    // The log and its index belong to the damaged file: they go with it, or would be read as
    // the new file's.
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(aside + suffix);
        if (QFile::exists(path + suffix) && !QFile::rename(path + suffix, aside + suffix))
            QFile::remove(path + suffix);
    }
    const Opened opened = openFile(OpenMode::Write);
    if (opened == Opened::Yes) {
        access_ = store::IndexAccess::Writable;
        return;
    }
    // An index that cannot be written: nothing is kept.
    noteUnwritable(opened);
    connection_.reset();
}

} // namespace krellix::store
