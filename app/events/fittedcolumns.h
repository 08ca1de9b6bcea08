#pragma once

#include <QList>

class QTreeView;

namespace krellix {

// Fits the view's columns to its width, so that it never scrolls sideways and leaves no empty
// strip beside its last column: the `elided` columns (names) share what the others, sized to
// their contents, leave over, and elide their text; the view keeps at least the width of the
// others whole and a few letters of each name. Call once its model is set.
void fitColumnsToWidth(QTreeView& view, const QList<int>& elided);

} // namespace krellix
