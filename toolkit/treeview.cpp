#include "toolkit/treeview.h"

#include "toolkit/inputcodes.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVarLengthArray>

#include <algorithm>

namespace krellix {

// The tree item of a node holds its node, so the node of a clicked item is found at once and
// both are made in one step. Its picture is taken from the node whenever the view asks, so
// building a node stores none.
class NodeItem : public QTreeWidgetItem
{
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    NodeItem(TreeView* tree, const QString& key, const QString& text)
        : QTreeWidgetItem(Type), node_(tree, key)
    {
        node_.item_ = this;
        setText(0, text);
    }
    TreeNode* node() { return &node_; }

    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == Qt::DecorationRole)
            return node_.shownIcon();
        return QTreeWidgetItem::data(column, role);
    }
    // Makes the view ask again for the picture; nothing to do while no view shows the item.
    void pictureChanged()
    {
        if (treeWidget())
            emitDataChanged();
    }

private:
    TreeNode node_;
};

// Reports a committed label edit to the tree, which decides whether the text is taken.
class TreeView::LabelDelegate : public QStyledItemDelegate
{
public:
    explicit LabelDelegate(TreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (const auto* line = qobject_cast<QLineEdit*>(editor))
            tree_->finishLabelEdit(index, line->text());
    }

private:
    TreeView* tree_;
};

// --- TreeNode -------------------------------------------------------------------------------

QString TreeNode::Text() const
{
    return item_->text(0);
}

void TreeNode::setImage(int index)
{
    image_ = index;
    updateIcon();
}

void TreeNode::setExpandedImage(int index)
{
    expandedImage_ = index;
    updateIcon();
}

QString TreeNode::FullPath() const
{
    QVarLengthArray<QString, 16> texts; // from the node up to the top level
    qsizetype length = 0;
    for (const QTreeWidgetItem* item = item_; item; item = item->parent()) {
        texts.append(item->text(0));
        length += texts.back().size() + 1;
    }
    const QString separator = tree_->PathSeparator();
    QString path;
    path.reserve(length);
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        path += texts[i];
        if (i > 0)
            path += separator;
    }
    return path;
}

bool TreeNode::Selected() const
{
    return item_->isSelected();
}

void TreeNode::setSelected(bool selected)
{
    tree_->nodes_.attachPending();
    if (selected)
        tree_->setCurrentItem(item_);
    else
        item_->setSelected(false);
}

void TreeNode::EnsureVisible()
{
    tree_->nodes_.attachPending();
    for (QTreeWidgetItem* ancestor = item_->parent(); ancestor; ancestor = ancestor->parent())
        ancestor->setExpanded(true);
    tree_->scrollToItem(item_);
}

TreeNode* TreeNode::parent() const
{
    return tree_->nodes_.nodeFor(item_->parent());
}

void TreeNode::updateIcon()
{
    static_cast<NodeItem*>(item_)->pictureChanged();
}

QIcon TreeNode::shownIcon() const
{
    if (!(tree_->style_ & tvwPictureText))
        return QIcon();
    // An empty folder cannot open, even when the keyboard marked it expanded.
    const bool open = expandedImage_ != 0 && item_->childCount() > 0 && item_->isExpanded();
    return tree_->imageAt(open ? expandedImage_ : image_);
}

// --- TreeNodes ------------------------------------------------------------------------------

void TreeNodes::Clear()
{
    tree_->clear(); // deletes every item in the tree
    qDeleteAll(pendingTopLevel_);
    pendingTopLevel_.clear();
    tree_->labelEditPending_ = false;
    byKey_.clear();
    nodes_.clear();
}

TreeNode* TreeNodes::Add(const QString& relative, int relationship, const QString& key,
                         const QString& text)
{
    TreeNode* relativeNode = nullptr;
    if (!relative.isEmpty()) {
        relativeNode = byKey_.value(relative);
        if (!relativeNode)
            return nullptr;
    }
    return Add(relativeNode, relationship, key, text);
}

TreeNode* TreeNodes::Add(TreeNode* relativeNode, int relationship, const QString& key,
                         const QString& text)
{
    if (relationship != tvwNext && relationship != tvwChild)
        return nullptr;
    if (!key.isEmpty() && byKey_.contains(key))
        return nullptr;

    auto* item = new NodeItem(tree_, key, text);
    TreeNode* node = item->node();
    if (!relativeNode) {
        if (tree_->Visible())
            tree_->addTopLevelItem(item);
        else
            pendingTopLevel_.append(item);
    } else if (relationship == tvwChild) {
        relativeNode->item_->addChild(item);
    } else {
        insertAfter(relativeNode->item_, item);
    }
    if (!key.isEmpty())
        byKey_.insert(key, node);
    nodes_.push_back(node);
    return node;
}

void TreeNodes::insertAfter(QTreeWidgetItem* sibling, QTreeWidgetItem* item)
{
    if (QTreeWidgetItem* parent = sibling->parent())
        parent->insertChild(parent->indexOfChild(sibling) + 1, item);
    else if (const qsizetype pending = pendingTopLevel_.indexOf(sibling); pending >= 0)
        pendingTopLevel_.insert(pending + 1, item);
    else
        tree_->insertTopLevelItem(tree_->indexOfTopLevelItem(sibling) + 1, item);
}

void TreeNodes::attachPending()
{
    if (pendingTopLevel_.isEmpty())
        return;
    tree_->addTopLevelItems(pendingTopLevel_);
    pendingTopLevel_.clear();
}

TreeNode* TreeNodes::operator()(int position) const
{
    if (position < 1 || position > Count())
        return nullptr;
    return nodes_[std::size_t(position - 1)];
}

TreeNode* TreeNodes::nodeFor(const QTreeWidgetItem* item) const
{
    if (!item || item->type() != NodeItem::Type)
        return nullptr;
    return const_cast<NodeItem*>(static_cast<const NodeItem*>(item))->node();
}

// --- TreeView -------------------------------------------------------------------------------

TreeView::TreeView(QWidget* parent) : QTreeWidget(parent), nodes_(this)
{
    setColumnCount(1);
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

    const auto showOpenOrClosed = [this](QTreeWidgetItem* item) {
        if (TreeNode* node = nodes_.nodeFor(item))
            node->updateIcon();
    };
    connect(this, &QTreeWidget::itemExpanded, this, showOpenOrClosed);
    connect(this, &QTreeWidget::itemCollapsed, this, showOpenOrClosed);
}

TreeView::~TreeView()
{
    nodes_.Clear();
}

bool TreeView::Visible() const
{
    // A tree inside a window that is not shown yet is not hidden itself.
    return !(isHidden() && testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void TreeView::setVisible(bool visible)
{
    if (visible)
        nodes_.attachPending();
    QTreeWidget::setVisible(visible);
}

void TreeView::setTreeStyle(TreeStyle style)
{
    style_ = style;
    viewport()->update();
}

void TreeView::setImageList(const QList<QIcon>* images)
{
    images_ = images;
    viewport()->update();
}

void TreeView::setSorted(bool sorted)
{
    header()->setSortIndicator(0, Qt::AscendingOrder);
    setSortingEnabled(sorted);
}

void TreeView::setIndentation(float twips)
{
    // The line to a node starts under the middle of its parent's picture and needs half a
    // picture's width to reach the node.
    const int smallest = iconCenter() + iconSize().width() / 2;
    QTreeWidget::setIndentation(std::max(twipsToPixels(twips), smallest));
}

int TreeView::iconCenter() const
{
    // Where item views put the picture: one pixel beyond the focus frame's margin.
    return style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1 +
           iconSize().width() / 2;
}

void TreeView::StartLabelEdit()
{
    nodes_.attachPending();
    TreeNode* node = selectedNode();
    if (!node || state() == EditingState)
        return;
    QTreeWidgetItem* item = node->item();
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    labelEditIndex_ = indexFromItem(item);
    labelEditPending_ = true;
    scrollToItem(item);
    editItem(item);
    if (state() != EditingState) { // no editor could be opened, e.g. while the tree is hidden
        labelEditPending_ = false;
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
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

void TreeView::finishLabelEdit(const QModelIndex& index, const QString& newString)
{
    if (!labelEditPending_ || index != labelEditIndex_)
        return;
    labelEditPending_ = false;
    const QPersistentModelIndex edited(index); // the handler may rebuild the tree
    bool cancel = false;
    emit AfterLabelEdit(cancel, newString);
    if (!cancel && edited.isValid())
        model()->setData(edited, newString);
}

void TreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab ends the edit like Enter; it does not go on to edit the next node.
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTreeWidget::closeEditor(editor, hint);
    labelEditPending_ = false;
    if (QTreeWidgetItem* item = itemFromIndex(labelEditIndex_))
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    labelEditIndex_ = QPersistentModelIndex();
}

TreeNode* TreeView::selectedNode() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? nullptr : nodes_.nodeFor(items.first());
}

QIcon TreeView::imageAt(int index) const
{
    if (!images_ || index < 1 || index > images_->size())
        return QIcon();
    return images_->at(index - 1);
}

TreeNode* TreeView::nodeAt(const QPoint& pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !visualRect(index).contains(pos))
        return nullptr;
    return nodes_.nodeFor(itemFromIndex(index));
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
    if (TreeNode* node = nodeAt(pos)) {
        // Any button selects, so the node the user sees selected is the one clicked last.
        setCurrentItem(node->item());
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
    QTreeWidget::mouseMoveEvent(event);
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!buttonCode(event->button()))
        return;
    // This event replaces the second press of a double click: it is a press first.
    const TreeNode* node = nodeAt(event->position().toPoint());
    const QPersistentModelIndex index = node ? indexFromItem(node->item()) : QModelIndex();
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

    const QTreeWidgetItem* before = currentItem(); // taken after KeyDown, which may rebuild
    QTreeWidget::keyPressEvent(event);
    QTreeWidgetItem* after = currentItem();
    if (after != before) {
        if (TreeNode* node = nodes_.nodeFor(after))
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
