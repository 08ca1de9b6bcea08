/*
 * Runs SQL over one Qt connection and reduces what goes wrong to two facts kept on it: the last
 * primary result code and whether the file is damaged. The helpers pass driver errors to failed(),
 * which answers false so that run(), begin() and commit() can end on it. accessAfterFailure()
 * weighs such a code together with the file's permissions and the room on its disk.
 */
#include "core/store/indexconnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace krellix::store {

namespace {

// SQLite's primary result codes that matter here (the low byte of an extended code).
constexpr int PermissionCode = 3, ReadOnlyCode = 8, IoErrorCode = 10, CorruptCode = 11,
              FullCode = 13, CannotOpenCode = 14, NotADatabaseCode = 26;

} // namespace

bool IndexConnection::failed(const QSqlError& error)
{
    // Extended codes carry the primary one in their low byte: 266, a failed read, gives 10,
    // IoErrorCode. A code of 0 leaves the earlier failure in place.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code != 0)
        lastFailure = code;
    damaged = damaged || code == CorruptCode || code == NotADatabaseCode;
    return false;
}

QSqlQuery IndexConnection::prepared(const QString& text)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(text))
        failed(query.lastError());
    return query;
}

bool IndexConnection::run(QSqlQuery& query)
{
    return query.exec() || failed(query.lastError());
}

bool IndexConnection::run(const char* text)
{
    QSqlQuery query = prepared(QString::fromLatin1(text));
    return run(query);
}

std::optional<qint64> IndexConnection::number(const char* text)
{
    QSqlQuery query = prepared(QString::fromLatin1(text));
    if (!run(query) || !query.next())
        return std::nullopt;
    return query.value(0).toLongLong();
}

bool IndexConnection::finished(const QSqlQuery& query)
{
    // next() answers false both at the end of the rows and on an error; only the error tells them
    // apart.
    if (query.lastError().isValid())
        failed(query.lastError());
    return !damaged && !query.lastError().isValid();
}

bool IndexConnection::begin()
{
    return database.transaction() || failed(database.lastError());
}

bool IndexConnection::commit()
{
    return database.commit() || failed(database.lastError());
}

std::optional<quint64> roomLeftFor(const QString& filePath)
{
    struct statvfs disk = {};
    if (::statvfs(QFile::encodeName(QFileInfo(filePath).path()).constData(), &disk) != 0)
        return std::nullopt;
    return quint64(disk.f_bavail) * disk.f_frsize;
}

IndexAccess accessAfterFailure(const QString& filePath, int failure)
{
    const QByteArray path = QFile::encodeName(QFileInfo(filePath).path());
    const QByteArray file = QFile::encodeName(filePath);
    const bool folderWritable = ::access(path.constData(), W_OK) == 0;
    // A file not created yet is no obstacle: the folder's permission decides.
    const bool fileWritable = ::access(file.constData(), W_OK) == 0 || errno == ENOENT;
    if (failure == ReadOnlyCode || !folderWritable || !fileWritable)
        return IndexAccess::ReadOnly;
    const std::optional<quint64> room = roomLeftFor(filePath);
    // Room is looked at before the vaguer codes: CannotOpenCode with 100 KiB left means DiskFull,
    // not Failing.
    if (failure == FullCode || (room && *room < RoomForIndex))
        return IndexAccess::DiskFull;
    if (failure == IoErrorCode || failure == CannotOpenCode || failure == PermissionCode)
        return IndexAccess::Failing;
    return IndexAccess::Writable; // not the disk's doing
}

} // namespace krellix::store
