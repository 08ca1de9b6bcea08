#include "sys/wholefile.h"
#include "core/platform/systemtext.h"
#include "sys/pathtests.h"
#include "sys/posixfs.h"

#include <QRandomGenerator>

#include <sys/stat.h>

#include <cstdio>
#include <limits>

namespace krellix {

namespace {

using posix::nativePath;
using posix::UniqueFd;

// The file's bytes from the start, no more than `limit` of them when it is above 0. False
// when there is nothing to read: not a plain file, empty, too big to hold, or unreadable.
bool readBytes(const QString& path, qint32 limit, QByteArray& bytes)
{
    if (!FileExists(path))
        return false;
    // Non-blocking so that a named pipe cannot hold the program up; it is refused below.
    UniqueFd file(::open(nativePath(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        info.st_size > std::numeric_limits<qint32>::max())
        return false;
    const qint64 size = limit > 0 && limit < info.st_size ? limit : qint64(info.st_size);
    bytes.resize(size);
    qint64 done = 0;
    while (done < size) {
        const ssize_t count = ::pread(file.get(), bytes.data() + done, size_t(size - done), done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break; // the file shrank meanwhile: what was there is the content
        done += count;
    }
    bytes.truncate(done);
    return done > 0;
}

// Every CR LF stays, a lone CR or a lone LF becomes CR LF.
QByteArray normalizeLineBreaks(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte == '\r' || byte == '\n') {
            out.append("\r\n");
            if (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            out.append(byte);
        }
    }
    return out;
}

// The pieces between CR and LF bytes; blank lines vanish.
QStringList splitLines(const QByteArray& bytes)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        if (i > start)
            lines.append(platform::decodeSystemText(bytes.mid(start, i - start)));
        start = i + 1;
    }
    return lines;
}

QByteArray fileLayout(const FileDataValue& value)
{
    if (const auto* text = std::get_if<QString>(&value))
        return platform::encodeSystemText(*text);
    if (const auto* lines = std::get_if<QStringList>(&value)) {
        QByteArray bytes;
        for (const QString& line : *lines)
            bytes += platform::encodeSystemText(line) + "\r\n";
        return bytes;
    }
    return std::get<QByteArray>(value);
}

// Writes over the start of the file, creating it when missing; a longer file keeps its tail.
bool writeInPlace(const QString& path, const QByteArray& bytes)
{
    // Non-blocking so that a named pipe without reader fails at once instead of waiting.
    UniqueFd file(
        ::open(nativePath(path).constData(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    struct stat info;
    if (!file || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const bool written = posix::writeAll(file.get(), bytes.constData(), bytes.size());
    return file.close() && written && !bytes.isEmpty();
}

// Replaces the file as a whole: the new content goes into a fresh file beside it, which then
// takes the old one's place in one step, so a failed write (a full disk) leaves the old file
// as it was.
bool writeReplacing(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = nativePath(path);
    const QByteArray folder = posix::parentOf(target);
    QByteArray fresh;
    UniqueFd file;
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        fresh = folder + "/.krx-" +
                QByteArray::number(QRandomGenerator::global()->generate64(), 16) + ".tmp";
        file.reset(::open(fresh.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!file && errno != EEXIST)
            return false;
    }
    if (!file)
        return false;
    const bool written =
        posix::writeAll(file.get(), bytes.constData(), bytes.size()) && file.close();
    if (!written || ::rename(fresh.constData(), target.constData()) != 0) {
        ::unlink(fresh.constData());
        return false;
    }
    return !bytes.isEmpty();
}

} // namespace

bool ReadTextFile(const QString& path, QString& rawText, QString& normalizedText)
{
    QByteArray bytes;
    if (!readBytes(path, 0, bytes))
        return false;
    rawText = platform::decodeSystemText(bytes);
    normalizedText = platform::decodeSystemText(normalizeLineBreaks(bytes));
    return true;
}

bool ReadFileData(const QString& path, FileDataValue& value, qint32 byteLimit)
{
    if (value.valueless_by_exception())
        return false;
    QByteArray bytes;
    if (!readBytes(path, byteLimit, bytes))
        return false;
    if (auto* text = std::get_if<QString>(&value)) {
        *text = platform::decodeSystemText(bytes);
        return true;
    }
    if (auto* lines = std::get_if<QStringList>(&value)) {
        *lines = splitLines(bytes);
        return !lines->isEmpty();
    }
    std::get<QByteArray>(value) = bytes;
    return true;
}

bool WriteFileData(const QString& path, const FileDataValue& value, bool replace)
{
    if (value.valueless_by_exception())
        return false;
    const QByteArray bytes = fileLayout(value);
    return replace ? writeReplacing(path, bytes) : writeInPlace(path, bytes);
}

} // namespace krellix
