#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>
#include <vector>

namespace krellix::demo {

// Where a record's message lies in the file.
struct DemoRecord
{
    static constexpr int HeaderSize = 8; // the sequence number and the length

    qint64 offset = 0;
    int length = 0;
    qint32 sequence = 0; // the server's number for the message, which snapshots refer by

    qint64 headerOffset() const { return offset - HeaderSize; }
    qint64 end() const { return offset + length; }
};

// A demo recording opened for reading its records: each a 32-bit little-endian sequence
// number, a 32-bit length and the message; a length of -1 ends the file. Every read goes
// through one window, and none goes past the end of the file. The system is told that reads
// jump about, so that it reads ahead nothing beyond what is asked.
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
    qint64 size() const { return size_; }
    QDateTime modified() const { return modified_; }
    // How often the file was read: each a single span of it.
    int reads() const { return reads_; }

    // The bytes from a record's header to the end marker that the file's last two records can
    // take under a protocol whose messages are at most `largestMessage` long.
    static qint64 tailSpan(int largestMessage);

    enum class Header
    {
        Record,
        End,    // the end marker
        CutOff, // the file ends here, between records or inside this one
        Broken, // a length no message has
    };
    // A header not yet in the window is read with as much after it as the largest record.
    Header readHeader(qint64 offset, DemoRecord& record);

    // The record's message, with DemoMessage::ReadAhead readable bytes after it; valid until
    // the next read. Null when the file no longer holds it.
    const uchar* message(const DemoRecord& record);

    // As much of the record's message as the window holds, reading the message only when the
    // window holds none of it: `length` tells how much. DemoMessage::ReadAhead readable bytes
    // follow it. Null when the file no longer holds the message.
    const uchar* messageStart(const DemoRecord& record, int& length);

    // Reads the file from `offset` to its end in one read, at most tailSpan() of the largest
    // message long. False when the file no longer holds it.
    bool readToEnd(qint64 offset);

    // The last record of a sound file, in the span readToEnd() read: the one whose message ends
    // where the end marker starts, or where the file ends when it has no end marker.
    std::optional<DemoRecord> lastRecord(int largestMessage) const;
    // The record that ends where `record` starts, when the span read holds it.
    std::optional<DemoRecord> recordBefore(const DemoRecord& record, int largestMessage) const;

private:
    std::optional<DemoRecord> recordEndingAt(qint64 end, int largestMessage) const;
    bool holds(qint64 offset, qint64 length) const;
    const uchar* bytesAt(qint64 offset, int length);
    bool read(qint64 offset, qint64 length);

    int fd_ = -1;
    qint64 size_ = 0;
    QDateTime modified_;
    int reads_ = 0;
    std::vector<uchar> window_;
    qint64 windowStart_ = 0;
    qint64 windowLength_ = 0;
};

} // namespace krellix::demo
