/*
 * Notes a tree's open folders, current row and scroll position as paths, and looks those paths up
 * in the next listing. The constructor has to run before the tree takes the new library and
 * restoreOn() after it, as in TreeView::showNewerListing().
 */
#include "toolkit/treeplace.h"

#include "toolkit/demotreemodel.h"
#include "toolkit/treeview.h"

#include <QScrollBar>

namespace krellix {

namespace {

QString pathOf(const library::DemoLibrary& library, qint32 entry)
{
    return entry >= 0 ? library.relativePath(entry) : QString();
}

qint32 entryOf(const library::DemoLibrary& library, const QString& path)
{
    // The reverse of pathOf(): the empty path stands for no row.
    return path.isEmpty() ? -1 : library.findExact(path);
}

} // namespace

TreePlace::TreePlace(const TreeView& tree)
{
    const DemoTreeModel& model = *tree.demoModel();
    const library::DemoLibrary& library = model.library();
    for (qint32 entry = 0; entry < library.size(); ++entry) {
        if (model.isExpanded(entry))
            open_.append(library.relativePath(entry));
    }
    // Entry numbers mean something only within the build they were taken from, so an older list is
    // left out.
    if (tree.openBeforeNarrowingBuild_ == tree.build_) {
        for (const qint32 entry : tree.openBeforeNarrowing_)
            openBeforeNarrowing_.append(library.relativePath(entry));
    }
    current_ = pathOf(library, model.entryOf(tree.currentIndex()));
    const QModelIndex top = tree.indexAt(QPoint(0, 0));
    top_ = pathOf(library, model.entryOf(top));
    // A top row that begins 6 pixels above the view has its top at -6, which is kept as 6.
    topOffset_ = top.isValid() ? -tree.visualRect(top).top() : 0;
    verticalValue_ = tree.verticalScrollBar()->value();
    horizontalValue_ = tree.horizontalScrollBar()->value();
}

void TreePlace::restoreOn(TreeView& tree) const
{
    DemoTreeModel& model = *tree.demoModel();
    const library::DemoLibrary& library = model.library();
    // Folders are opened before any scrolling, because each one opened moves the rows below it.
    for (const QString& path : open_) {
        if (const QModelIndex index = model.indexOf(entryOf(library, path)); index.isValid())
            tree.expand(index);
    }
    if (!openBeforeNarrowing_.isEmpty()) {
        tree.openBeforeNarrowing_.clear();
        for (const QString& path : openBeforeNarrowing_) {
            if (const qint32 entry = entryOf(library, path); entry >= 0)
                tree.openBeforeNarrowing_.push_back(entry);
        }
        // Marked with the new build, or narrow() would ignore the list when the search ends.
        tree.openBeforeNarrowingBuild_ = tree.build_;
    }
    // Making a row current can scroll the view, so the scroll positions are set afterwards.
    if (const QModelIndex current = model.indexOf(entryOf(library, current_)); current.isValid())
        tree.setCurrentIndex(current);
    // The top row where it was; when it is gone, the same distance from the top.
    if (const QModelIndex top = model.indexOf(entryOf(library, top_)); top.isValid()) {
        // This puts the row's upper edge at the top; the offset then moves it up by the pixels
        // that were hidden. When the bar counts rows instead of pixels, the offset does not apply.
        tree.scrollTo(top, QAbstractItemView::PositionAtTop);
        QScrollBar& bar = *tree.verticalScrollBar();
        if (tree.verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
            bar.setValue(bar.value() + topOffset_);
    } else {
        tree.verticalScrollBar()->setValue(verticalValue_);
    }
    tree.horizontalScrollBar()->setValue(horizontalValue_);
}

} // namespace krellix
