#include "core/demo/snapshottimes.h"

#include "core/demo/demomessage.h"
#include "core/demo/demorecordfile.h"
#include "core/demo/servermessage.h"

#include <array>

namespace krellix::demo {

namespace {

// A recording ends with a snapshot in all but the rarest cases; the last few records are
// looked at for one, no more.
constexpr int RecentKept = 8;
constexpr int RecordsBetweenStopChecks = 256;

std::optional<qint32> snapshotTime(DemoRecordFile& file, const DemoRecord& record)
{
    // The first fields are nearly always in what was read already, even when the message goes
    // on past it; the rest is read only when they are not.
    int held = 0;
    const uchar* start = file.messageStart(record, held);
    if (!start)
        return std::nullopt;
    DemoMessage part(start, held);
    const std::optional<qint32> time = readSnapshotTime(part);
    if (time || !part.broken() || held == record.length)
        return time;
    const uchar* bytes = file.message(record);
    if (!bytes)
        return std::nullopt;
    DemoMessage whole(bytes, record.length);
    return readSnapshotTime(whole);
}

// The last few records walked over, so that the last snapshot can be found without going back
// over the file.
class RecentRecords
{
public:
    void add(const DemoRecord& record) { records_[count_++ % records_.size()] = record; }

    // The newest record that holds a snapshot, and its server time.
    std::optional<qint32> lastSnapshotTime(DemoRecordFile& file) const
    {
        const qsizetype kept = qMin<qsizetype>(count_, records_.size());
        for (qsizetype back = 1; back <= kept; ++back) {
            const auto time = snapshotTime(file, records_[(count_ - back) % records_.size()]);
            if (time)
                return time;
        }
        return std::nullopt;
    }

private:
    std::array<DemoRecord, RecentKept> records_;
    qsizetype count_ = 0;
};

enum class WalkEnd
{
    End,     // the end marker, or the end of the file between two records
    Visitor, // the visitor had what it wanted
    Broken,
    Stopped,
};

// Hands the records from `offset` on to `visit`, in the file's order, until it returns false.
template <typename Visit>
WalkEnd walkRecords(DemoRecordFile& file, qint64 offset, int largestMessage,
                    const std::stop_token& stop, Visit visit)
{
    DemoRecord record;
    for (int count = 0;; ++count, offset = record.end()) {
        if (count % RecordsBetweenStopChecks == 0 && stop.stop_requested())
            return WalkEnd::Stopped;
        const DemoRecordFile::Header header = file.readHeader(offset, record);
        // A file that ends between records was cut off, but nothing of it is lost.
        if (header == DemoRecordFile::Header::End ||
            (header == DemoRecordFile::Header::CutOff && offset == file.size()))
            return WalkEnd::End;
        if (header != DemoRecordFile::Header::Record || record.length > largestMessage)
            return WalkEnd::Broken;
        if (!visit(record))
            return WalkEnd::Visitor;
    }
}

// Every record's header read to the end; only the first snapshot is decoded on the way.
std::optional<SnapshotTimes> walkToEnd(DemoRecordFile& file, qint64 offset, int largestMessage,
                                       const std::stop_token& stop)
{
    std::optional<qint32> first;
    RecentRecords recent;
    const WalkEnd end = walkRecords(file, offset, largestMessage, stop, [&](const DemoRecord& r) {
        if (!first)
            first = snapshotTime(file, r);
        recent.add(r);
        return true;
    });
    if (end != WalkEnd::End)
        return std::nullopt;
    if (!first)
        return SnapshotTimes{};
    return SnapshotTimes{*first, recent.lastSnapshotTime(file).value_or(*first)};
}

// The newest snapshot among the last records, found from the end of the file in the span read
// there. A record counts only when the record before it ends right where it starts: a message
// may hold bytes that look like a header, but hardly ever a chain of two.
std::optional<qint32> lastSnapshotFromEnd(DemoRecordFile& file, int largestMessage)
{
    std::optional<DemoRecord> record = file.lastRecord(largestMessage);
    for (int back = 0; record && back < RecentKept; ++back) {
        const std::optional<DemoRecord> before = file.recordBefore(*record, largestMessage);
        if (!before)
            return std::nullopt;
        if (const std::optional<qint32> time = snapshotTime(file, *record))
            return time;
        record = before;
    }
    return std::nullopt;
}

} // namespace

std::optional<SnapshotTimes> readSnapshotTimes(DemoRecordFile& file, qint64 offset,
                                               int largestMessage, std::stop_token stop)
{
    const qint64 tailStart = file.size() - DemoRecordFile::tailSpan(largestMessage);
    if (tailStart <= offset) {
        // The rest fits in one read, after which the walk reads nothing more.
        file.readToEnd(offset);
        return walkToEnd(file, offset, largestMessage, stop);
    }

    std::optional<qint32> first;
    const WalkEnd end = walkRecords(file, offset, largestMessage, stop, [&](const DemoRecord& r) {
        first = snapshotTime(file, r);
        return !first;
    });
    if (end == WalkEnd::End)
        return SnapshotTimes{}; // not one snapshot in the whole file
    if (end != WalkEnd::Visitor)
        return std::nullopt;
    if (file.readToEnd(tailStart)) {
        if (const std::optional<qint32> last = lastSnapshotFromEnd(file, largestMessage))
            return SnapshotTimes{*first, *last};
    }
    // Cut off inside a record, still being written, or ending in something else.
    return walkToEnd(file, offset, largestMessage, stop);
}

} // namespace krellix::demo
