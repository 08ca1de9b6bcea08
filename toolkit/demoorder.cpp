/*
 * Decides in which order, and whether, the entries of a library show, leaving the library itself
 * untouched. Two layers lie over the listing order: sorted_ holds every entry re-sorted, and
 * narrowed_ holds the matching part of whatever order is beneath it. A cleared layer gives way to
 * the one below. Because narrowed_ copies its order from below, both sort() and narrow() end by
 * rebuilding it through applyNarrowing().
 */
#include "toolkit/demoorder.h"

#include "toolkit/demotreecolumns.h"

#include <algorithm>

namespace krellix {

namespace {

// Needs only operator<: lengths of 12000 and 14000 give -1, equal ones 0.
template <typename T> int threeWay(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Below zero when `a` comes first in ascending order.
int compareDetails(const demo::DemoDetails& a, const demo::DemoDetails& b, int column)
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
    // A column without a comparison makes all demos equal, so the stable sort leaves them as
    // listed.
    default:
        return 0;
    }
}

// Null covers both details that have not arrived and details that arrived but are not known. The
// pointer is borrowed from the map.
const demo::DemoDetails* knownDetails(const DemoOrder::Details& details, qint32 entry)
{
    const auto found = details.constFind(entry);
    return found != details.cend() && (*found)->known ? found->get() : nullptr;
}

} // namespace

void DemoOrder::Runs::clear()
{
    entries.clear();
    start.clear();
    size.clear();
    rows.clear();
}

// Stores the children of all folders end to end in one array. Parent -1 is the top level, hence
// the index parent + 1. Say folder 0 holds demos 1 and 2, demo 3 lies at the top, and the order
// puts 2 before 1: entries become 0, 3, 2, 1, the top run starts at 0, folder 0's run starts at 2,
// and demo 1 gets row 1.
template <typename Order, typename Keep>
void DemoOrder::build(Runs& runs, const library::DemoLibrary& library, Order order, Keep keep)
{
    const auto count = std::size_t(library.size());
    runs.entries.clear();
    runs.entries.reserve(count);
    runs.start.assign(count + 1, 0);
    runs.size.assign(count + 1, 0);
    // Entries that keep() drops retain row -1.
    runs.rows.assign(count, -1);
    for (qint32 parent = -1; parent < library.size(); ++parent) {
        // A demo has no children; its start and size stay 0, which reads back as an empty run.
        if (parent >= 0 && library.at(parent).kind == library::LibraryEntry::Kind::Demo)
            continue;
        const std::size_t start = runs.entries.size();
        runs.start[std::size_t(parent + 1)] = qint32(start);
        order(parent, runs.entries);
        const auto first = runs.entries.begin() + qsizetype(start);
        runs.entries.erase(std::remove_if(first, runs.entries.end(),
                                          [&keep](qint32 entry) { return !keep(entry); }),
                           runs.entries.end());
        runs.size[std::size_t(parent + 1)] = qint32(runs.entries.size() - start);
        for (std::size_t i = start; i < runs.entries.size(); ++i)
            runs.rows[std::size_t(runs.entries[i])] = qint32(i - start);
    }
}

// The layers are indexed by entry number, so they cannot outlive the listing they were built from.
void DemoOrder::reset(const library::DemoLibrary&)
{
    sorted_.clear();
    narrowed_.clear();
    shown_.clear();
}

void DemoOrder::sort(const library::DemoLibrary& library, const Details& details, int column,
                     Qt::SortOrder order)
{
    const bool listingOrder = column < NameColumn || column >= DemoTreeColumnCount ||
                              (column == NameColumn && order == Qt::AscendingOrder);
    if (listingOrder) {
        sorted_.clear();
        applyNarrowing(library);
        return;
    }
    // Stable, so that demos that compare equal keep their listing order.
    const auto before = [&](qint32 a, qint32 b) {
        int compared = 0;
        if (column == NameColumn) {
            compared = threeWay(library.at(a).row, library.at(b).row);
        } else {
            const demo::DemoDetails* first = knownDetails(details, a);
            const demo::DemoDetails* second = knownDetails(details, b);
            // Returning before the direction is applied puts demos without known details last in
            // ascending and descending order alike.
            if (!first || !second)
                return first && !second;
            compared = compareDetails(*first, *second, column);
        }
        // Descending tests for greater rather than negating the ascending test, so equal demos
        // still compare as neither first and stay stable.
        return order == Qt::AscendingOrder ? compared < 0 : compared > 0;
    };
    const auto isDemo = [&library](qint32 entry) {
        return library.at(entry).kind == library::LibraryEntry::Kind::Demo;
    };
    const auto sortedChildren = [&](qint32 parent, std::vector<qint32>& into) {
        const std::span<const qint32> listed = library.children(parent);
        const std::size_t start = into.size();
        into.insert(into.end(), listed.begin(), listed.end());
        const auto run = into.begin() + qsizetype(start);
        // Sorting begins at the first demo, so the folders listed ahead of it keep their places on
        // top.
        std::stable_sort(std::find_if(run, into.end(), isDemo), into.end(), before);
    };
    build(sorted_, library, sortedChildren, [](qint32) { return true; });
    applyNarrowing(library);
}

void DemoOrder::narrow(const library::DemoLibrary& library, const QBitArray& demos)
{
    shown_.clear();
    if (!demos.isEmpty()) {
        shown_ = demos;
        // Bits added by the resize are clear, so entries beyond the given array count as not
        // matching.
        shown_.resize(library.size());
        // A folder comes before everything under it: walking back marks every folder on the
        // way to a match.
        for (qint32 entry = library.size() - 1; entry >= 0; --entry) {
            // If demo 5 lies in folder 3 and that in folder 1, step 5 marks 3 and step 3 then
            // marks 1. A forward walk would have passed 1 too early.
            const qint32 parent = library.at(entry).parent;
            if (parent >= 0 && shown_.testBit(entry))
                shown_.setBit(parent);
        }
    }
    applyNarrowing(library);
}

void DemoOrder::applyNarrowing(const library::DemoLibrary& library)
{
    if (shown_.isEmpty()) {
        narrowed_.clear();
        return;
    }
    const auto fullOrder = [&](qint32 parent, std::vector<qint32>& into) {
        const std::span<const qint32> listed = fullChildren(library, parent);
        into.insert(into.end(), listed.begin(), listed.end());
    };
    build(narrowed_, library, fullOrder, [this](qint32 entry) { return shown_.testBit(entry); });
}

bool DemoOrder::isShown(qint32 entry) const
{
    // Without narrowing every number passes; with it, one outside the array is not shown.
    return shown_.isEmpty() || (entry >= 0 && entry < shown_.size() && shown_.testBit(entry));
}

std::span<const qint32> DemoOrder::fullChildren(const library::DemoLibrary& library,
                                                qint32 parent) const
{
    if (sorted_.empty())
        return library.children(parent);
    const auto at = std::size_t(parent + 1);
    // The span looks into the stored array and holds only until the next sort or reset.
    return {sorted_.entries.data() + sorted_.start[at], std::size_t(sorted_.size[at])};
}

std::span<const qint32> DemoOrder::children(const library::DemoLibrary& library,
                                            qint32 parent) const
{
    if (narrowed_.empty())
        return fullChildren(library, parent);
    const auto at = std::size_t(parent + 1);
    return {narrowed_.entries.data() + narrowed_.start[at], std::size_t(narrowed_.size[at])};
}

qint32 DemoOrder::rowOf(const library::DemoLibrary& library, qint32 entry) const
{
    // The row must come from the same layer that children() reads. An entry narrowed away gives
    // -1.
    if (!narrowed_.empty())
        return narrowed_.rows[std::size_t(entry)];
    return sorted_.empty() ? library.at(entry).row : sorted_.rows[std::size_t(entry)];
}

} // namespace krellix
