#pragma once

#include "core/demo/demodetails.h"
#include "core/library/demolibrary.h"

#include <QBitArray>
#include <QHash>

#include <span>
#include <vector>

namespace krellix {

// The order in which the tree shows the entries of each folder: the listing order, or with
// each folder's demos sorted by one column. Folders stay first, in their listing order; demos
// whose details are not known come after the others, in listing order. A search narrows it
// to some demos and the folders that lead to them.
class DemoOrder
{
public:
    using Details = QHash<qint32, demo::SharedDetails>;

    // Back to the listing order of `library`, nothing left out.
    void reset(const library::DemoLibrary& library);
    // Sorts by a column of the tree; -1 gives the listing order. The narrowing stays.
    void sort(const library::DemoLibrary& library, const Details& details, int column,
              Qt::SortOrder order);
    // Shows only the demos set in `demos` (by entry) and the folders that lead to them; an
    // empty array shows every entry.
    void narrow(const library::DemoLibrary& library, const QBitArray& demos);
    bool isNarrowed() const { return !shown_.isEmpty(); }
    // Whether the entry is shown: a demo that matches, or a folder that leads to one.
    bool isShown(qint32 entry) const;

    std::span<const qint32> children(const library::DemoLibrary& library, qint32 parent) const;
    // -1 for an entry left out.
    qint32 rowOf(const library::DemoLibrary& library, qint32 entry) const;

private:
    // Every folder's run of entries, the demo folder's first, then one run per folder in
    // entry order, with where each starts and how long it is (by the folder's entry + 1).
    struct Runs
    {
        std::vector<qint32> entries;
        std::vector<qint32> start;
        std::vector<qint32> size;
        std::vector<qint32> rows; // by entry; -1 for one left out
        bool empty() const { return start.empty(); }
        void clear();
    };

    // Fills `runs` with the children of every folder that `order` gives, keeping those that
    // `keep` accepts.
    template <typename Order, typename Keep>
    static void build(Runs& runs, const library::DemoLibrary& library, Order order, Keep keep);
    void applyNarrowing(const library::DemoLibrary& library);
    // Sorted or listing order, everything shown.
    std::span<const qint32> fullChildren(const library::DemoLibrary& library, qint32 parent) const;

    Runs sorted_;     // empty in listing order
    Runs narrowed_;   // empty while nothing is left out
    QBitArray shown_; // by entry: demos that match and their folders; empty: every entry
};

} // namespace krellix
