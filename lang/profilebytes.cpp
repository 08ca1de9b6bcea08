#include "lang/profilebytes.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krellix {

namespace {

constexpr qsizetype ChunkSize = 64 * 1024;

int openRegularFile(const QString& path)
{
    // Without O_NONBLOCK, opening a pipe would wait until something writes to it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::optional<QStringConverter::Encoding> utf16ByteOrder(QByteArrayView start)
{
    if (start.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (start.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

} // namespace

ProfileBytes::ProfileBytes(const QString& path) : fd_(openRegularFile(path)) {}

ProfileBytes::~ProfileBytes()
{
    if (fd_ >= 0)
        ::close(fd_);
}

QByteArrayView ProfileBytes::next()
{
    while (fd_ >= 0) {
        chunk_.resize(ChunkSize);
        ssize_t count = 0;
        do
            count = ::read(fd_, chunk_.data(), ChunkSize);
        while (count < 0 && errno == EINTR);
        if (count <= 0)
            return {};
        const QByteArrayView bytes(chunk_.constData(), count);
        if (!started_) {
            started_ = true;
            if (const auto encoding = utf16ByteOrder(bytes))
                utf16_.emplace(*encoding); // drops the byte-order mark
        }
        if (!utf16_)
            return bytes;
        // A piece may end inside a character; the decoder keeps that half for the next one.
        converted_ = QString(utf16_->decode(bytes)).toUtf8();
        if (!converted_.isEmpty())
            return converted_;
    }
    return {};
}

} // namespace krellix
