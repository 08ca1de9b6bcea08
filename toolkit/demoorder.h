#pragma once

#include "core/demodetails.h"
#include "core/demolibrary.h"

#include <QHash>

#include <span>
#include <vector>

namespace krellix {

// The order in which the tree shows the entries of each folder: the listing order, or with
// each folder's demos sorted by one column. Folders stay first, in their listing order; demos
// whose details are not known come after the others, in listing order.
class DemoOrder
{
public:
    using Details = QHash<qint32, SharedDetails>;

    // Back to the listing order of `library`.
    void reset(const DemoLibrary& library);
    // Sorts by a column of the tree; -1 gives the listing order.
    void sort(const DemoLibrary& library, const Details& details, int column, Qt::SortOrder order);

    std::span<const qint32> children(const DemoLibrary& library, qint32 parent) const;
    qint32 rowOf(const DemoLibrary& library, qint32 entry) const;

private:
    // Empty in listing order; else every folder's run of entries, the demo folder's first,
    // then one run per folder in entry order, with where each starts.
    std::vector<qint32> runs_;
    std::vector<qint32> runStart_; // indexed by the folder's entry + 1
    std::vector<qint32> rows_;     // indexed by entry
};

} // namespace krellix
