#include "toolkit/treeview.h"

#include "toolkit/demotreecolumns.h"
#include "toolkit/demotreemodel.h"
#include "toolkit/inputcodes.h"
#include "toolkit/treeplace.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextOption>

#include <algorithm>

namespace krellix {

// Reports a committed label edit to the tree, which decides whether the text is taken.
class TreeView::LabelDelegate : public QStyledItemDelegate
{
public:
    explicit LabelDelegate(TreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    // The editor takes the name once, when it opens: a change of the row while it is open
    // (details read in the background) must not put the old name back over what is typed.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (editor->property(FilledProperty).toBool())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
        editor->setProperty(FilledProperty, true);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (const auto* line = qobject_cast<QLineEdit*>(editor))
            tree_->finishLabelEdit(index, line->text());
    }

private:
    static constexpr const char* FilledProperty = "krellixFilled";
    TreeView* tree_;
};

// --- TreeView -------------------------------------------------------------------------------

TreeView::TreeView(QWidget* parent) : QTreeView(parent), model_(new DemoTreeModel(this))
{
    setModel(model_);
    setHeaderHidden(true);
    setSelectionMode(SingleSelection);
    // Label edits start only from StartLabelEdit, never from the user's clicks.
    setEditTriggers(NoEditTriggers);
    setItemDelegate(new LabelDelegate(this));
    // Every row has the same height, so laying out a tree of many nodes stays cheap.
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setRootIsDecorated(false);
    setExpandsOnDoubleClick(true);

    const auto showOpenOrClosed = [this](bool expanded) {
        return [this, expanded](const QModelIndex& index) { model_->setExpanded(index, expanded); };
    };
    connect(this, &QTreeView::expanded, this, showOpenOrClosed(true));
    connect(this, &QTreeView::collapsed, this, showOpenOrClosed(false));

    // The names fill the width the details' columns leave; those show only on request.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicatorClearable(true);
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(header(), &QHeaderView::sortIndicatorChanged, this, &TreeView::applyDemoSort);
    for (int column = MapColumn; column < DemoTreeColumnCount; ++column)
        setColumnHidden(column, true);
}

TreeView::~TreeView() = default;

void TreeView::setLibrary(library::DemoLibrary library)
{
    labelEditPending_ = false;
    ++build_;
    model_->reset(std::move(library));
    showEmptyText();
}

void TreeView::showNewerListing(library::DemoLibrary library)
{
    const TreePlace place(*this);
    setLibrary(std::move(library));
    place.restoreOn(*this);
}

void TreeView::narrow(const QBitArray& demos)
{
    const qint32 current = model_->entryOf(currentIndex());
    const library::DemoLibrary& shown = library();
    if (!model_->isNarrowed() && !demos.isEmpty()) {
        openBeforeNarrowing_.clear();
        for (qint32 entry = 0; entry < shown.size(); ++entry)
            if (model_->isExpanded(entry))
                openBeforeNarrowing_.push_back(entry);
        openBeforeNarrowingBuild_ = build_;
    }
    model_->narrow(demos);

    if (model_->isNarrowed()) {
        for (qint32 entry = 0; entry < shown.size(); ++entry)
            if (shown.at(entry).kind == library::LibraryEntry::Kind::Folder &&
                model_->isShown(entry))
                expand(model_->indexOf(entry));
    } else if (openBeforeNarrowingBuild_ == build_) {
        for (const qint32 entry : std::exchange(openBeforeNarrowing_, {}))
            expand(model_->indexOf(entry));
    }
    if (const QModelIndex index = model_->indexOf(current); index.isValid()) {
        nodeOf(current).EnsureVisible();
        setCurrentIndex(index);
    }
}

TreeNode TreeView::firstShownDemo()
{
    for (QModelIndex row = model_->index(0, 0); row.isValid(); row = indexBelow(row))
        if (const TreeNode node = nodeFor(row); node.isDemo())
            return node;
    return {};
}

bool TreeView::isNarrowed() const
{
    return model_->isNarrowed();
}

const library::DemoLibrary& TreeView::library() const
{
    return model_->library();
}

TreeNode TreeView::nodeOf(qint32 entry)
{
    if (entry < 0 || entry >= library().size())
        return TreeNode();
    return TreeNode(this, entry, build_);
}

TreeNode TreeView::nodeFor(const QModelIndex& index)
{
    return nodeOf(model_->entryOf(index));
}

void TreeView::setTreeStyle(TreeStyle style)
{
    style_ = style;
    model_->setImages(images_, style_ & tvwPictureText);
    viewport()->update();
}

void TreeView::setImageList(const QList<QIcon>* images)
{
    images_ = images;
    model_->setImages(images_, style_ & tvwPictureText);
}

void TreeView::setIndentation(float twips)
{
    // The line to a node starts under the middle of its parent's picture and needs half a
    // picture's width to reach the node.
    const int smallest = iconCenter() + iconSize().width() / 2;
    QTreeView::setIndentation(std::max(twipsToPixels(twips), smallest));
}

int TreeView::iconCenter() const
{
    // Where item views put the picture: one pixel beyond the focus frame's margin.
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1 +
           iconSize().width() / 2;
}

void TreeView::StartLabelEdit()
{
    const TreeNode node = selectedNode();
    if (!node || state() == EditingState)
        return;
    const QModelIndex index = node.index();
    model_->setEditable(index);
    labelEditIndex_ = index;
    labelEditPending_ = true;
    scrollTo(index);
    edit(index);
    if (state() != EditingState) { // no editor could be opened, e.g. while the tree is hidden
        labelEditPending_ = false;
        model_->setEditable(QModelIndex());
        labelEditIndex_ = QPersistentModelIndex();
        return;
    }
    // The name is selected up to its extension, so typing a new name keeps the extension
    // that makes a file a demo.
    if (auto* editor = qobject_cast<QLineEdit*>(indexWidget(labelEditIndex_))) {
        const qsizetype dot = editor->text().lastIndexOf(u'.');
        if (dot > 0)
            editor->setSelection(0, int(dot));
    }
}

TreeNode TreeView::labelEditNode()
{
    return nodeFor(labelEditIndex_);
}

void TreeView::finishLabelEdit(const QModelIndex& index, const QString& newString)
{
    if (!labelEditPending_ || index != labelEditIndex_)
        return;
    labelEditPending_ = false;
    const QPersistentModelIndex edited(index); // the handler may rebuild the tree
    bool cancel = false;
    emit AfterLabelEdit(cancel, newString);
    if (!cancel && edited.isValid())
        model_->setData(edited, newString, Qt::EditRole);
}

void TreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab ends the edit like Enter; it does not go on to edit the next node.
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTreeView::closeEditor(editor, hint);
    labelEditPending_ = false;
    model_->setEditable(QModelIndex());
    labelEditIndex_ = QPersistentModelIndex();
}

void TreeView::setEmptyText(const QString& text)
{
    emptyText_ = text;
    showEmptyText();
}

void TreeView::showEmptyText()
{
    viewport()->update(); // the text comes or goes
    // Painted only, it would say nothing to a screen reader.
    setAccessibleDescription(showsEmptyText() ? emptyText_ : QString());
}

bool TreeView::showsEmptyText() const
{
    // A search that finds nothing leaves the tree empty too, but the folder is not.
    return !emptyText_.isEmpty() && library().size() == 0;
}

void TreeView::paintEvent(QPaintEvent* event)
{
    QTreeView::paintEvent(event);
    if (!showsEmptyText())
        return;
    // Centred in the tree, wrapped to its width; a long path breaks anywhere rather than
    // running out of sight.
    const int margin = fontMetrics().averageCharWidth() * 2;
    QTextOption layout(Qt::AlignCenter);
    layout.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    painter.drawText(QRectF(viewport()->rect().adjusted(margin, margin, -margin, -margin)),
                     emptyText_, layout);
}

TreeNode TreeView::selectedNode()
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? TreeNode() : nodeFor(rows.first());
}

QIcon TreeView::imageAt(int index) const
{
    return model_->imageAt(index);
}

void TreeView::showDetailColumns(bool shown)
{
    if (shown == detailsShown_)
        return;
    detailsShown_ = shown;
    setHeaderHidden(!shown);
    for (int column = MapColumn; column < DemoTreeColumnCount; ++column)
        setColumnHidden(column, !shown);
    if (shown)
        fitDetailColumns();
    applyDemoSort();
}

void TreeView::fitDetailColumns()
{
    const QString usualValues[] = {QStringLiteral("te_escape2_fixed"), QStringLiteral("00:00"),
                                   QStringLiteral("00"), QStringLiteral("0000-00-00 00:00")};
    const int padding = 4 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    for (int column = MapColumn; column < DemoTreeColumnCount; ++column) {
        const int value = fontMetrics().horizontalAdvance(usualValues[column - MapColumn]);
        header()->resizeSection(column,
                                std::max(header()->sectionSizeHint(column), value + padding));
    }
}

void TreeView::setDemoSort(int column, Qt::SortOrder order)
{
    header()->setSortIndicator(column, order);
}

int TreeView::demoSortColumn() const
{
    return header()->sortIndicatorSection();
}

Qt::SortOrder TreeView::demoSortOrder() const
{
    return header()->sortIndicatorOrder();
}

void TreeView::applyDemoSort()
{
    const int column = detailsShown_ ? demoSortColumn() : -1;
    const Qt::SortOrder order = demoSortOrder();
    if (column == model_->sortColumn() && (column < 0 || order == model_->sortOrder()))
        return;
    model_->sort(column, order);
}

TreeNode TreeView::nodeAt(const QPoint& pos)
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !visualRect(index).contains(pos))
        return TreeNode();
    return nodeFor(index);
}

void TreeView::press(QMouseEvent* event)
{
    const int button = buttonCode(event->button());
    if (!button)
        return;
    const QPoint pos = event->position().toPoint();
    const QPoint onTree = viewport()->mapTo(this, pos);
    emit MouseDown(button, shiftBits(event->modifiers()), float(onTree.x()) * TwipsPerPixel,
                   float(onTree.y()) * TwipsPerPixel);
    if (const TreeNode node = nodeAt(pos)) {
        // Any button selects, so the node the user sees selected is the one clicked last.
        setCurrentIndex(node.index());
        emit NodeClick(node);
    }
}

// The tree handles its presses itself: a press selects only the node under the mouse, never
// by dragging, and the lines beside the nodes do not open or close folders.
void TreeView::mousePressEvent(QMouseEvent* event)
{
    press(event);
    event->accept();
}

void TreeView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void TreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTreeView::mouseMoveEvent(event);
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!buttonCode(event->button()))
        return;
    // This event replaces the second press of a double click: it is a press first.
    const TreeNode node = nodeAt(event->position().toPoint());
    const QPersistentModelIndex index = node ? node.index() : QModelIndex();
    press(event);
    if (event->button() == Qt::LeftButton && index.isValid() && itemsExpandable() &&
        expandsOnDoubleClick() && model()->hasChildren(index))
        setExpanded(index, !isExpanded(index));
    // A double click beside the nodes acts on nothing, so it must not replay the last node.
    if (index.isValid())
        emit DblClick();
    event->accept();
}

void TreeView::keyPressEvent(QKeyEvent* event)
{
    // Keys the label editor does not use come here; they belong to the edit, not the tree.
    if (state() == EditingState) {
        event->accept();
        return;
    }
    if (const int code = windowsKeyCode(event))
        emit KeyDown(code, shiftBits(event->modifiers()));

    const QPersistentModelIndex before = currentIndex(); // taken after KeyDown, which may rebuild
    QTreeView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after != before) {
        if (const TreeNode node = nodeFor(after))
            emit SelectionMovedByKeyboard(node);
    }
}

void TreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    if (!(style_ & tvwTreelinesText))
        return;
    // Dotted lines: from each node up to its parent's picture, and down past the node to its
    // next sibling; one cell of the indentation per level, top-level nodes have none.
    int depth = 0;
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        ++depth;

    QList<QPoint> dots;
    const auto line = [&dots](int x1, int y1, int x2, int y2) {
        for (int x = x1; x <= x2; ++x) {
            for (int y = y1; y <= y2; ++y) {
                if ((x + y) % 2 == 0)
                    dots.append(QPoint(x, y));
            }
        }
    };
    const int middle = rect.top() + rect.height() / 2;
    QModelIndex node = index;
    for (int level = depth; level >= 1; --level, node = node.parent()) {
        const int cellLeft = rect.left() + (level - 1) * indentation();
        const int x = cellLeft + iconCenter();
        const bool hasNext = node.sibling(node.row() + 1, 0).isValid();
        if (node == index) {
            line(x, rect.top(), x, hasNext ? rect.bottom() : middle);
            line(x + 1, middle, cellLeft + indentation() - 1, middle);
        } else if (hasNext) {
            line(x, rect.top(), x, rect.bottom());
        }
    }
    if (dots.isEmpty())
        return;

    QColor color = palette().color(QPalette::Text);
    color.setAlpha(128); // grey against the background, in light and dark colour schemes
    painter->save();
    painter->setPen(QPen(color, 0));
    painter->drawPoints(dots.constData(), int(dots.size()));
    painter->restore();
}

} // namespace krellix
