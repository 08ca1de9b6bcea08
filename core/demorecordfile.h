#pragma once

#include <QByteArray>
#include <QDateTime>

#include <vector>

namespace krellix {

// Where a record's message lies in the file.
struct DemoRecord
{
    qint64 offset = 0;
    int length = 0;
    qint32 sequence = 0; // the server's number for the message, which snapshots refer by
};

// A demo recording opened for reading its records: each a 32-bit little-endian sequence
// number, a 32-bit length and the message; a length of -1 ends the file. Every read goes
// through one window that holds the largest record, and none goes past the end of the file.
class DemoRecordFile
{
public:
    // Opens `path` (its bytes as the system knows them); anything but a regular file is
    // refused, and a named pipe never holds the caller up.
    explicit DemoRecordFile(const QByteArray& path);
    ~DemoRecordFile();
    DemoRecordFile(const DemoRecordFile&) = delete;
    DemoRecordFile& operator=(const DemoRecordFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    QDateTime modified() const { return modified_; }

    enum class Header
    {
        Record,
        End,    // the end marker, or the file ends right there (cut off between records)
        Broken, // a length no message has, or a file that ends inside the record
    };
    Header readHeader(qint64 offset, DemoRecord& record);

    // The record's message, with DemoMessage::ReadAhead readable bytes after it; valid until
    // the next read. Null when the file no longer holds it.
    const uchar* message(const DemoRecord& record);

private:
    const uchar* bytesAt(qint64 offset, int length);

    int fd_ = -1;
    qint64 size_ = 0;
    QDateTime modified_;
    std::vector<uchar> window_;
    qint64 windowStart_ = 0;
    qint64 windowLength_ = 0;
};

} // namespace krellix
