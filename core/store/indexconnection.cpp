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

// Below this, the disk counts as full: SQLite needs room for its log and its shared memory
// (32 KiB) before the first page.
constexpr quint64 RoomNeeded = 256 * 1024;

} // namespace

bool IndexConnection::failed(const QSqlError& error)
{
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

IndexAccess accessAfterFailure(const QString& filePath, int failure)
{
    const QByteArray path = QFile::encodeName(QFileInfo(filePath).path());
    const QByteArray file = QFile::encodeName(filePath);
    const bool folderWritable = ::access(path.constData(), W_OK) == 0;
    const bool fileWritable = ::access(file.constData(), W_OK) == 0 || errno == ENOENT;
    if (failure == ReadOnlyCode || !folderWritable || !fileWritable)
        return IndexAccess::ReadOnly;
    struct statvfs disk = {};
    const bool roomLeft = ::statvfs(path.constData(), &disk) != 0 ||
                          quint64(disk.f_bavail) * disk.f_frsize >= RoomNeeded;
    if (failure == FullCode || !roomLeft)
        return IndexAccess::DiskFull;
    if (failure == IoErrorCode || failure == CannotOpenCode || failure == PermissionCode)
        return IndexAccess::Failing;
    return IndexAccess::Writable; // not the disk's doing
}

} // namespace krellix::store
