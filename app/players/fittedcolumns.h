#pragma once

#include <QHeaderView>
#include <QTreeView>

namespace krellix {

// Fits a list's columns to what they show the first time they show anything; after that they
// keep the widths the user gives them.
inline void fitColumnsOnce(QTreeView& view)
{
    if (view.property("columnsFitted").toBool() || view.model()->rowCount() == 0)
        return;
    view.setProperty("columnsFitted", true);
    for (int column = 0; column < view.model()->columnCount(); ++column)
        view.resizeColumnToContents(column);
}

} // namespace krellix
