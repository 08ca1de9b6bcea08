#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <optional>

namespace krellix::store {

// How far the library index can be used.
enum class IndexAccess
{
    Writable,
    // What follows is searched as it is (when it could be read) but not brought up to date.
    ReadOnly, // its folder or file may not be written
    DiskFull, // its disk has no room left
    Failing,  // the system refuses to write it for another reason (an I/O error)
};

// One connection to the index's SQLite file, and what its failures mean: damage (a file that
// is damaged or not a database) is told apart from a disk that cannot take writes now, which
// leaves the file as it is.
struct IndexConnection
{
    QSqlDatabase database;
    bool damaged = false;
    int lastFailure = 0; // SQLite's result code of the last failure; 0 when none

    // A query that marks the connection damaged when SQLite says the file is.
    QSqlQuery prepared(const QString& text);
    bool run(QSqlQuery& query);
    bool run(const char* text);
    std::optional<qint64> number(const char* text);
    // A forward walk that marks the connection damaged when the walk ends on damage.
    bool finished(const QSqlQuery& query);
    bool begin();
    bool commit();

    // Takes note of a failure the driver reported; false for convenience.
    bool failed(const QSqlError& error);
};

// Below this, the disk counts as full: SQLite needs room for its log and its shared memory
// (32 KiB) before the first page.
inline constexpr quint64 RoomForIndex = 256 * 1024;

// The room left to this user on the disk of the index file at `filePath`, in bytes; none when
// the system does not say.
std::optional<quint64> roomLeftFor(const QString& filePath);

// Why the index file at `filePath` cannot be written, after SQLite answered `failure` (any
// failure but damage); Writable when the failure was not the disk's doing.
IndexAccess accessAfterFailure(const QString& filePath, int failure);

} // namespace krellix::store
