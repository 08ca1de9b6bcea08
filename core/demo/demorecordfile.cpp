#include "core/demo/demorecordfile.h"

#include "core/demo/demomessage.h"
#include "core/demo/demoprotocol.h"

#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace krellix::demo {

namespace {

constexpr int HeaderSize = DemoRecord::HeaderSize;
constexpr int EndMarker = -1;
constexpr qint64 LargestRecord = HeaderSize + demo::LargestMessage;

qint32 lengthField(const uchar* header)
{
    return qFromLittleEndian<qint32>(header + 4);
}

} // namespace

DemoRecordFile::DemoRecordFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0)
        return;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    // A sound recording costs two reads: the first record (32 KB) and the last two records
    // (64 KB), so about 100 KB of a 12 MB match. The system would read 128 KB ahead of each,
    // which is more than the reads themselves.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    fd_ = fd;
    size_ = info.st_size;
    modified_ = QDateTime::fromMSecsSinceEpoch(qint64(info.st_mtim.tv_sec) * 1000 +
                                               info.st_mtim.tv_nsec / 1000000);
    window_.assign(LargestRecord + DemoMessage::ReadAhead, 0);
}

DemoRecordFile::~DemoRecordFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

qint64 DemoRecordFile::tailSpan(int largestMessage)
{
    return 2 * (HeaderSize + qint64(largestMessage)) + HeaderSize;
}

DemoRecordFile::Header DemoRecordFile::readHeader(qint64 offset, DemoRecord& record)
{
    const uchar* header = bytesAt(offset, HeaderSize);
    if (!header)
        return offset < 0 || offset > size_ ? Header::Broken : Header::CutOff;
    const qint32 length = lengthField(header);
    if (length == EndMarker)
        return Header::End;
    if (length <= 0 || length > demo::LargestMessage)
        return Header::Broken;
    if (length > size_ - offset - HeaderSize)
        return Header::CutOff;
    record = {offset + HeaderSize, length, qFromLittleEndian<qint32>(header)};
    return Header::Record;
}

const uchar* DemoRecordFile::message(const DemoRecord& record)
{
    return bytesAt(record.offset, record.length);
}

const uchar* DemoRecordFile::messageStart(const DemoRecord& record, int& length)
{
    const qint64 held = windowStart_ + windowLength_ - record.offset;
    length = int(qBound(qint64(0), held, qint64(record.length)));
    if (length > 0 && holds(record.offset, length))
        return window_.data() + (record.offset - windowStart_);
    length = record.length;
    return message(record);
}

bool DemoRecordFile::readToEnd(qint64 offset)
{
    const qint64 length = size_ - offset;
    if (length < 0 || length > tailSpan(demo::LargestMessage))
        return false;
    if (holds(offset, length))
        return true;
    // Only long recordings need the larger window.
    if (length + DemoMessage::ReadAhead > qint64(window_.size()))
        window_.assign(tailSpan(demo::LargestMessage) + DemoMessage::ReadAhead, 0);
    return read(offset, length);
}

std::optional<DemoRecord> DemoRecordFile::lastRecord(int largestMessage) const
{
    const qint64 windowEnd = windowStart_ + windowLength_;
    if (windowEnd != size_ || windowLength_ < HeaderSize)
        return std::nullopt;
    const uchar* last = window_.data() + windowLength_ - HeaderSize;
    return recordEndingAt(lengthField(last) == EndMarker ? size_ - HeaderSize : size_,
                          largestMessage);
}

std::optional<DemoRecord> DemoRecordFile::recordBefore(const DemoRecord& record,
                                                       int largestMessage) const
{
    return recordEndingAt(record.headerOffset(), largestMessage);
}

std::optional<DemoRecord> DemoRecordFile::recordEndingAt(qint64 end, int largestMessage) const
{
    if (!holds(end, 0))
        return std::nullopt;
    // A message may hold bytes that read as a header whose length reaches `end` too; it lies
    // after the true header, so the search starts as far back as a record can.
    const qint64 first = qMax(windowStart_, end - HeaderSize - largestMessage);
    for (qint64 header = first; header + HeaderSize < end; ++header) {
        const qint32 length = lengthField(window_.data() + (header - windowStart_));
        if (length == end - header - HeaderSize)
            return DemoRecord{header + HeaderSize, length};
    }
    return std::nullopt;
}

bool DemoRecordFile::holds(qint64 offset, qint64 length) const
{
    return offset >= windowStart_ && offset + length <= windowStart_ + windowLength_;
}

const uchar* DemoRecordFile::bytesAt(qint64 offset, int length)
{
    if (holds(offset, length))
        return window_.data() + (offset - windowStart_);
    if (fd_ < 0 || offset < 0 || offset > size_ || length > size_ - offset)
        return nullptr;
    // Read as much as the largest record: the next records' headers come with it.
    read(offset, qMin(size_ - offset, LargestRecord));
    return windowLength_ >= length ? window_.data() : nullptr;
}

bool DemoRecordFile::read(qint64 offset, qint64 length)
{
    if (fd_ < 0)
        return false;
    ++reads_;
    qint64 done = 0;
    while (done < length) {
        const ssize_t count =
            ::pread(fd_, window_.data() + done, size_t(length - done), off_t(offset + done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // an error, or the file shrank meanwhile
        done += count;
    }
    windowStart_ = offset;
    windowLength_ = done;
    return done == length;
}

} // namespace krellix::demo
