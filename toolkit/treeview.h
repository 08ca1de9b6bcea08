#pragma once

#include "toolkit/twips.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeWidget>

#include <vector>

namespace krellix {

class TreeView;
class NodeItem;

enum TreeRelationship : int
{
    tvwNext = 2,
    tvwChild = 4
};
// The look of the tree: bit 1 shows pictures, bit 4 tree lines. There are no expand/collapse
// buttons: folders open by double click or by keyboard.
enum TreeStyle : int
{
    tvwTextOnly = 0,
    tvwPictureText = 1,
    tvwTreelinesText = 4,
    tvwTreelinesPictureText = 5
};
enum MouseButton : int
{
    vbLeftButton = 1,
    vbRightButton = 2,
    vbMiddleButton = 4
};

// One node of the tree: what the program reads and writes of an item.
class TreeNode
{
public:
    QString Key() const { return key_; }
    QString Text() const;
    // Images are 1-based indexes into the tree's image list; 0 shows none.
    int Image() const { return image_; }
    void setImage(int index);
    // Shown instead of Image while the node is expanded; 0 keeps Image.
    int ExpandedImage() const { return expandedImage_; }
    void setExpandedImage(int index);
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    // The texts from the top level down to this node, joined by the path separator.
    QString FullPath() const;
    bool Selected() const;
    // True makes the node the tree's selected and current item.
    void setSelected(bool selected);
    // Expands the ancestors and scrolls the node into view.
    void EnsureVisible();
    TreeNode* parent() const;
    QTreeWidgetItem* item() const { return item_; }

private:
    friend class TreeView;
    friend class TreeNodes;
    friend class NodeItem;
    TreeNode(TreeView* tree, const QString& key) : tree_(tree), key_(key) {}
    // Shows the node's current picture.
    void updateIcon();
    QIcon shownIcon() const;

    TreeView* tree_;
    QTreeWidgetItem* item_ = nullptr;
    QString key_;
    QString tag_;
    int image_ = 0;
    int expandedImage_ = 0;
};

// The nodes of a tree, in the order in which they were added. Owns the items, which hold the
// nodes.
// While the tree is hidden, new top-level nodes are built apart from the QTreeWidget and join
// it in one step when the tree is shown again or a node is selected or made visible, so a
// full rebuild does not pay for a model update per node.
class TreeNodes
{
public:
    // Removes every node.
    void Clear();
    // relative: a node's key or empty. Empty puts the node last among the top-level nodes;
    // with a key, tvwNext puts it right after that node and tvwChild last among its children.
    // The key must be unique or empty. Returns nullptr, adding nothing, when the key is taken,
    // the relative node does not exist or the relationship is unknown.
    TreeNode* Add(const QString& relative, int relationship, const QString& key,
                  const QString& text);
    // The same with the relative node itself (one of this tree's, or nullptr for none), which
    // spares looking it up by key.
    TreeNode* Add(TreeNode* relative, int relationship, const QString& key, const QString& text);
    int Count() const { return int(nodes_.size()); }
    // 1-based position in the order of adding; nullptr outside 1..Count.
    TreeNode* operator()(int position) const;
    TreeNode* nodeFor(const QTreeWidgetItem* item) const;

private:
    friend class TreeView;
    friend class TreeNode;
    explicit TreeNodes(TreeView* tree) : tree_(tree) {}
    void insertAfter(QTreeWidgetItem* sibling, QTreeWidgetItem* item);
    void attachPending();

    TreeView* tree_;
    std::vector<TreeNode*> nodes_; // each held by its item
    QHash<QString, TreeNode*> byKey_;
    QList<QTreeWidgetItem*> pendingTopLevel_; // built while hidden, not yet in the tree
};

// The demo tree control: a tree of nodes with keys, images and tags, its own label editing
// and the mouse and keyboard events the window handles.
class TreeView : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    TreeNodes& Nodes() { return nodes_; }
    const TreeNodes& Nodes() const { return nodes_; }

    void setTreeStyle(TreeStyle style);
    // The images the nodes' Image and ExpandedImage refer to; owned by the caller.
    void setImageList(const QList<QIcon>* images);
    // True sorts the nodes of every level by text; false keeps the order of adding.
    void setSorted(bool sorted);
    // In twips; 0 (or anything smaller) gives the smallest indentation that still shows
    // the levels. Hides QTreeView::setIndentation(int pixels), which stays reachable through
    // QTreeWidget::setIndentation.
    void setIndentation(float twips);
    QString PathSeparator() const { return QStringLiteral("/"); }

    // False only after the tree itself was hidden (setVisible(false)).
    bool Visible() const;
    void setVisible(bool visible) override;
    float Left() const { return float(x()) * TwipsPerPixel; }
    float Top() const { return float(y()) * TwipsPerPixel; }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    // Opens the in-place editor on the selected node.
    void StartLabelEdit();
    bool isEditingLabel() const { return state() == EditingState; }

    TreeNode* selectedNode() const;
    // 1-based; an empty icon outside the image list.
    QIcon imageAt(int index) const;

signals:
    // x and y are in twips, relative to the tree.
    void MouseDown(int button, int shift, float x, float y);
    void NodeClick(krellix::TreeNode* node);
    void DblClick();
    void KeyDown(int keyCode, int shift);
    // Once per finished edit (not after Esc); setting cancel keeps the old text.
    void AfterLabelEdit(bool& cancel, const QString& newString);
    // The user moved the current node with the keyboard (arrows, Home/End, pages, typing).
    void SelectionMovedByKeyboard(krellix::TreeNode* node);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    friend class TreeNode;
    friend class TreeNodes;
    class LabelDelegate;

    // The node whose text or picture is at pos (viewport coordinates); the indentation left
    // of a node, where the lines are, and the space below the last node belong to none.
    TreeNode* nodeAt(const QPoint& pos) const;
    // MouseDown, then for a press on a node: select it and NodeClick.
    void press(QMouseEvent* event);
    void finishLabelEdit(const QModelIndex& index, const QString& newString);
    int iconCenter() const;

    TreeNodes nodes_;
    const QList<QIcon>* images_ = nullptr;
    TreeStyle style_ = tvwTreelinesPictureText;
    // The node being edited in place; reported once when the edit is committed.
    QPersistentModelIndex labelEditIndex_;
    bool labelEditPending_ = false;
};

} // namespace krellix
