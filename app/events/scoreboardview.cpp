#include "app/events/scoreboardview.h"

#include "app/events/scoreboardmodel.h"

namespace krellix {

ScoreboardView::ScoreboardView(QWidget* parent) : QTreeView(parent) {}

void ScoreboardView::reset()
{
    QTreeView::reset();
    if (!model())
        return;
    bool grouped = false;
    for (int row = 0; row < model()->rowCount(); ++row) {
        const QModelIndex line = model()->index(row, 0);
        if (!model()->hasChildren(line))
            continue;
        grouped = true;
        setExpanded(line, !line.data(ScoreboardModel::FoldedRole).toBool());
    }
    // A free-for-all's players stand at the left edge, as in any list.
    setRootIsDecorated(grouped);
}

} // namespace krellix
