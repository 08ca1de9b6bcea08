/*
 * Steps through a demo recording: the caller gives readHeader an offset, gets a DemoRecord filled
 * in, and passes that to message for the bytes. Both draw on bytesAt, which answers from one
 * buffered stretch of the file or refills it, so a refill overwrites what earlier pointers show.
 * The size taken at opening bounds later reads.
 */
#include "core/demorecordfile.h"

#include "core/demomessage.h"
#include "core/demoprotocol.h"

#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace krellix {

namespace {

constexpr int HeaderSize = 8;
constexpr int EndMarker = -1;

} // namespace

DemoRecordFile::DemoRecordFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0)
        return;
    // The type is checked on the open descriptor, not the path, so the file tested is the one that
    // is read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = info.st_size;
    modified_ = QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 +
                                               info.st_mtim.tv_nsec / 1000000);
    // bytesAt never reads into the last ReadAhead bytes, so even a message that fills the rest has
    // readable bytes behind it.
    window_.assign(HeaderSize + demo::LargestMessage + DemoMessage::ReadAhead, 0);
}

DemoRecordFile::~DemoRecordFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

DemoRecordFile::Header DemoRecordFile::readHeader(qint64 offset, DemoRecord& record)
{
    // Tested before reading, since bytesAt would return null here and a plain end would pass for
    // Broken.
    if (offset == size_)
        return Header::End;
    const uchar* header = bytesAt(offset, HeaderSize);
    if (!header)
        return Header::Broken;
    const qint32 length = qFromLittleEndian<qint32>(header + 4);
    if (length == EndMarker)
        return Header::End;
    // In a file of 100 bytes, a header at 80 leaves 12 for the message, so a length of 13 is
    // Broken.
    if (length <= 0 || length > demo::LargestMessage || length > size_ - offset - HeaderSize)
        return Header::Broken;
    record = {offset + HeaderSize, length, qFromLittleEndian<qint32>(header)};
    return Header::Record;
}

const uchar* DemoRecordFile::message(const DemoRecord& record)
{
    return bytesAt(record.offset, record.length);
}

const uchar* DemoRecordFile::bytesAt(qint64 offset, int length)
{
    if (offset >= windowStart_ && offset + length <= windowStart_ + windowLength_)
        return window_.data() + (offset - windowStart_);
    if (fd_ < 0 || offset < 0 || offset > size_ || length > size_ - offset)
        return nullptr;
    // Read as much as the window holds: the next records' headers come with it.
    const qint64 wanted = qMin<qint64>(size_ - offset, window_.size() - DemoMessage::ReadAhead);
    qint64 done = 0;
    while (done < wanted) {
        // pread may return fewer bytes than asked, so the loop continues from what has arrived.
        const ssize_t count =
            ::pread(fd_, window_.data() + done, size_t(wanted - done), off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // an error, or the file shrank meanwhile
        done += count;
    }
    windowStart_ = offset;
    windowLength_ = done;
    return done >= length ? window_.data() : nullptr;
}

} // namespace krellix
