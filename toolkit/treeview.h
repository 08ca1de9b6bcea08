#pragma once

#include "toolkit/twips.h"

#include "core/library/demolibrary.h"

#include <QBitArray>
#include <QIcon>
#include <QList>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeView>

#include <vector>

namespace krellix {

class TreeView;
class DemoTreeModel;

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

// One node of the tree: what the program reads and writes of an item. A light handle to a
// row of the library the tree shows; it names nothing once the tree is rebuilt.
class TreeNode
{
public:
    TreeNode() = default;
    // False for a null node and for one from before the tree's last rebuild.
    explicit operator bool() const;
    bool operator==(const TreeNode&) const = default;

    qint32 entry() const { return entry_; }
    bool isDemo() const;
    // "k" and the folder's number in hexadecimal; demos have none.
    QString Key() const;
    QString Text() const;
    // Images are 1-based indexes into the tree's image list.
    int Image() const;
    // Shown instead of Image while the node is expanded; 0 keeps Image.
    int ExpandedImage() const;
    // A demo's note path.
    QString Tag() const;
    // The texts from the top level down to this node, joined by the path separator.
    QString FullPath() const;
    bool Selected() const;
    // True makes the node the tree's selected and current item.
    void setSelected(bool selected) const;
    bool Expanded() const;
    // Expands the ancestors and scrolls the node into view.
    void EnsureVisible() const;
    TreeNode parent() const;
    QModelIndex index() const;

private:
    friend class TreeView;
    TreeNode(TreeView* tree, qint32 entry, quint32 build)
        : tree_(tree), entry_(entry), build_(build)
    {
    }

    TreeView* tree_ = nullptr;
    qint32 entry_ = -1;
    quint32 build_ = 0; // the rebuild of the tree the node belongs to
};

// The nodes of a tree, in the order the scan found them.
class TreeNodes
{
public:
    int Count() const;
    // 1-based position in scan order; a null node outside 1..Count.
    TreeNode operator()(int position) const;

private:
    friend class TreeView;
    explicit TreeNodes(TreeView* tree) : tree_(tree) {}
    TreeView* tree_;
};

// The demo tree control: a view of the demo library with keys, images and tags, its own
// label editing and the mouse and keyboard events the window handles.
class TreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    // Shows a library in place of the one shown so far, in one step.
    void setLibrary(library::DemoLibrary library);
    // Shows a newer listing of the library shown, in one step and in the same place: the
    // same folders open, the same current row, the same rows at the top (see TreePlace).
    void showNewerListing(library::DemoLibrary library);
    const library::DemoLibrary& library() const;

    TreeNodes Nodes() { return TreeNodes(this); }
    TreeNode nodeOf(qint32 entry);

    void setTreeStyle(TreeStyle style);
    // The images the nodes' Image and ExpandedImage refer to; owned by the caller.
    void setImageList(const QList<QIcon>* images);
    // In twips; 0 (or anything smaller) gives the smallest indentation that still shows
    // the levels. Hides QTreeView::setIndentation(int pixels).
    void setIndentation(float twips);
    QString PathSeparator() const { return QStringLiteral("/"); }

    float Left() const { return float(x()) * TwipsPerPixel; }
    float Top() const { return float(y()) * TwipsPerPixel; }
    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    // Opens the in-place editor on the selected node.
    void StartLabelEdit();
    bool isEditingLabel() const { return state() == EditingState; }
    // The node whose label edit is being reported by AfterLabelEdit.
    TreeNode labelEditNode();

    TreeNode selectedNode();
    // 1-based; an empty icon outside the image list.
    QIcon imageAt(int index) const;
    DemoTreeModel* demoModel() const { return model_; }

    // Shows only the demos set in `demos` (by entry) and the folders that lead to them, each
    // such folder open; an empty array shows the whole tree again with the folders open as
    // before. The current node stays current while it is shown.
    void narrow(const QBitArray& demos);
    bool isNarrowed() const;
    // The first demo of the rows the tree shows (open folders only), top down; null for none.
    TreeNode firstShownDemo();

    // A text the tree shows in place of the nodes while it has none, such as where the nodes
    // come from. It is no node: nothing selects, edits or opens it.
    void setEmptyText(const QString& text);
    QString emptyText() const { return emptyText_; }
    bool showsEmptyText() const;

    // Shows the details' columns with a header above them, or the names alone. A click on a
    // column's header sorts the demos by it, a second click reverses, a third returns to the
    // listing order; the sort applies only while the columns show.
    void showDetailColumns(bool shown);
    bool detailColumnsShown() const { return detailsShown_; }
    // The sort the header shows; -1 for none.
    void setDemoSort(int column, Qt::SortOrder order);
    int demoSortColumn() const;
    Qt::SortOrder demoSortOrder() const;

signals:
    // x and y are in twips, relative to the tree.
    void MouseDown(int button, int shift, float x, float y);
    void NodeClick(krellix::TreeNode node);
    void DblClick();
    void KeyDown(int keyCode, int shift);
    // Once per finished edit (not after Esc); setting cancel keeps the old text.
    void AfterLabelEdit(bool& cancel, const QString& newString);
    // The user moved the current node with the keyboard (arrows, Home/End, pages, typing).
    void SelectionMovedByKeyboard(krellix::TreeNode node);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect,
                      const QModelIndex& index) const override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Shows or hides the empty folder's text as the library now calls for.
    void showEmptyText();

    friend class TreeNode;
    friend class TreePlace;
    class LabelDelegate;

    TreeNode nodeFor(const QModelIndex& index);
    // The node whose text or picture is at pos (viewport coordinates); the indentation left
    // of a node, where the lines are, and the space below the last node belong to none.
    TreeNode nodeAt(const QPoint& pos);
    // MouseDown, then for a press on a node: select it and NodeClick.
    void press(QMouseEvent* event);
    void finishLabelEdit(const QModelIndex& index, const QString& newString);
    int iconCenter() const;
    void applyDemoSort();
    // Widths of the details' columns that fit their titles and usual values.
    void fitDetailColumns();

    DemoTreeModel* model_;
    TreeStyle style_ = tvwTreelinesPictureText;
    const QList<QIcon>* images_ = nullptr;
    // The node being edited in place; reported once when the edit is committed.
    QPersistentModelIndex labelEditIndex_;
    bool labelEditPending_ = false;
    quint32 build_ = 0; // counts the rebuilds
    bool detailsShown_ = false;
    QString emptyText_;
    // The folders open when the narrowing began, and the rebuild they belong to.
    std::vector<qint32> openBeforeNarrowing_;
    quint32 openBeforeNarrowingBuild_ = 0;
};

} // namespace krellix
