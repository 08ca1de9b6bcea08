#include "toolkit/demoorder.h"

#include "toolkit/demotreecolumns.h"

#include <algorithm>

namespace krellix {

namespace {

template <typename T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Below zero when `a` comes first in ascending order.
int compareDetails(const DemoDetails& a, const DemoDetails& b, int column)
{
    switch (column) {
    case MapColumn:
        return a.map.compare(b.map, Qt::CaseInsensitive);
    case LengthColumn:
        return threeWay(a.lengthMs(), b.lengthMs());
    case PlayersColumn:
        return threeWay(a.players.size(), b.players.size());
    case RecordedAtColumn:
        return threeWay(a.recordedAt, b.recordedAt);
    default:
        return 0;
    }
}

const DemoDetails* knownDetails(const DemoOrder::Details& details, qint32 entry)
{
    const auto found = details.constFind(entry);
    return found != details.cend() && (*found)->known ? found->get() : nullptr;
}

} // namespace

void DemoOrder::reset(const DemoLibrary&)
{
    runs_.clear();
    runStart_.clear();
    rows_.clear();
}

void DemoOrder::sort(const DemoLibrary& library, const Details& details, int column,
                     Qt::SortOrder order)
{
    const bool listingOrder = column < NameColumn || column >= DemoTreeColumnCount ||
                              (column == NameColumn && order == Qt::AscendingOrder);
    if (listingOrder) {
        reset(library);
        return;
    }
    // Stable, so that demos that compare equal keep their listing order.
    const auto before = [&](qint32 a, qint32 b) {
        int compared = 0;
        if (column == NameColumn) {
            compared = threeWay(library.at(a).row, library.at(b).row);
        } else {
            const DemoDetails* first = knownDetails(details, a);
            const DemoDetails* second = knownDetails(details, b);
            if (!first || !second)
                return first && !second;
            compared = compareDetails(*first, *second, column);
        }
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    };
    const auto isDemo = [&library](qint32 entry) {
        return library.at(entry).kind == LibraryEntry::Kind::Demo;
    };

    const auto size = std::size_t(library.size());
    runs_.clear();
    runs_.reserve(size);
    runStart_.assign(size + 1, 0);
    rows_.assign(size, 0);
    for (qint32 parent = -1; parent < library.size(); ++parent) {
        if (parent >= 0 && isDemo(parent))
            continue;
        const std::span<const qint32> listed = library.children(parent);
        const std::size_t start = runs_.size();
        runStart_[std::size_t(parent + 1)] = qint32(start);
        runs_.insert(runs_.end(), listed.begin(), listed.end());
        const auto run = runs_.begin() + qsizetype(start);
        std::stable_sort(std::find_if(run, runs_.end(), isDemo), runs_.end(), before);
        for (std::size_t i = start; i < runs_.size(); ++i)
            rows_[std::size_t(runs_[i])] = qint32(i - start);
    }
}

std::span<const qint32> DemoOrder::children(const DemoLibrary& library, qint32 parent) const
{
    const std::span<const qint32> listed = library.children(parent);
    if (runs_.empty())
        return listed;
    return {runs_.data() + runStart_[std::size_t(parent + 1)], listed.size()};
}

qint32 DemoOrder::rowOf(const DemoLibrary& library, qint32 entry) const
{
    return rows_.empty() ? library.at(entry).row : rows_[std::size_t(entry)];
}

} // namespace krellix
