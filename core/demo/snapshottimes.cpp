#include "core/demo/snapshottimes.h"

#include "core/demo/demorecordfile.h"
#include "core/demo/recordwalker.h"

#include <array>

namespace krellix::demo {

namespace {

// A recording ends with a snapshot in all but the rarest cases; the last few records are
// looked at for one, no more.
constexpr int RecentKept = 8;

// The last few records walked over, so that the last snapshot can be found without going back
// over the file.
class RecentRecords
{
public:
    void add(const DemoRecord& record) { records_[count_++ % records_.size()] = record; }

    // The newest record that holds a snapshot, and its server time.
    std::optional<qint32> lastSnapshotTime(RecordWalker& walker) const
    {
        const qsizetype kept = qMin<qsizetype>(count_, records_.size());
        for (qsizetype back = 1; back <= kept; ++back) {
            const auto time = walker.snapshotTime(records_[(count_ - back) % records_.size()]);
            if (time)
                return time;
        }
        return std::nullopt;
    }

private:
    std::array<DemoRecord, RecentKept> records_;
    qsizetype count_ = 0;
};

// The newest snapshot among the last records, found from the end of the file in the span read
// there, from its `last` record back. A record counts only when the record before it ends right
// where it starts: a message may hold bytes that look like a header, but hardly ever a chain of
// two.
std::optional<qint32> lastSnapshotFromEnd(RecordWalker& walker, DemoRecord last)
{
    const DemoRecordFile& file = walker.file();
    std::optional<DemoRecord> record = last;
    for (int back = 0; record && back < RecentKept; ++back) {
        const std::optional<DemoRecord> before =
            file.recordBefore(*record, walker.protocol().largestMessage);
        if (!before)
            return std::nullopt;
        if (const std::optional<qint32> time = walker.snapshotTime(*record))
            return time;
        record = before;
    }
    return std::nullopt;
}

} // namespace

std::optional<SnapshotTimes> readSnapshotTimes(RecordWalker& walker, std::stop_token stop)
{
    DemoRecordFile& file = walker.file();
    const int largestMessage = walker.protocol().largestMessage;
    const qint64 tailStart = file.size() - DemoRecordFile::tailSpan(largestMessage);
    // The rest of a short recording fits in one read, after which the walk reads nothing more;
    // in a longer one the last snapshot is looked for at the end once the first is found.
    const bool fromTheEnd = tailStart > walker.readTo();
    if (!fromTheEnd)
        file.readToEnd(walker.readTo());

    // Every record's header read; only the first snapshot is decoded on the way.
    std::optional<qint32> first;
    RecentRecords recent;
    const auto walkOn = [&](const DemoRecord& record) {
        if (!first)
            first = walker.snapshotTime(record);
        recent.add(record);
        return fromTheEnd && first ? Step::Finished : Step::On;
    };
    WalkEnd end = walker.walkRecords(stop, walkOn);
    if (end == WalkEnd::Finished) {
        const std::optional<DemoRecord> lastRecord =
            file.readToEnd(tailStart) ? file.lastRecord(largestMessage) : std::nullopt;
        const std::optional<qint32> last =
            lastRecord ? lastSnapshotFromEnd(walker, *lastRecord) : std::nullopt;
        // Without the end marker, the last record ends where the file does.
        if (last)
            return SnapshotTimes{*first, *last, lastRecord->end() == file.size()};
        // Cut off inside a record, still being written, or ending in something else.
        end = walker.walkRecords(stop, [&recent](const DemoRecord& record) {
            recent.add(record);
            return Step::On;
        });
    }
    if (end != WalkEnd::EndMarker && end != WalkEnd::CutOff)
        return std::nullopt;
    const bool cutOff = end == WalkEnd::CutOff;
    if (!first)
        return SnapshotTimes{0, 0, cutOff}; // not one snapshot in the whole file
    return SnapshotTimes{*first, recent.lastSnapshotTime(walker).value_or(*first), cutOff};
}

} // namespace krellix::demo
