#pragma once

#include <QIcon>
#include <QList>
#include <QString>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace krellix {

class TreeView;

enum TreeRelationship : int { tvwNext = 2, tvwChild = 4 };
enum TreeStyle : int { tvwTreelinesPictureText = 5 };
enum MouseButton : int { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

// One node of the tree: what the program reads and writes of an item.
class TreeNode
{
public:
    QString Key() const { return key_; }
    QString Text() const;
    int Image() const { return image_; }
    void setImage(int index);
    int ExpandedImage() const { return expandedImage_; }
    void setExpandedImage(int index);
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    // The texts from the top level down to this node, joined by the path separator.
    QString FullPath() const;
    bool Selected() const;
    void setSelected(bool selected);
    // Expands the ancestors and scrolls the node into view.
    void EnsureVisible();
    TreeNode* parent() const;
    QTreeWidgetItem* item() const { return item_; }

private:
    friend class TreeView;
    TreeNode(TreeView* tree, QTreeWidgetItem* item, const QString& key);
    void updateIcon();

    TreeView* tree_;
    QTreeWidgetItem* item_;
    QString key_;
    QString tag_;
    int image_ = 0;
    int expandedImage_ = 0;
};

// The nodes of a tree, in the order in which they were added.
class TreeNodes
{
public:
    void Clear();
    // relative: a node's key or empty; relationship tvwNext (last top-level node when
    // relative is empty, else after the relative node) or tvwChild (last child of relative).
    TreeNode* Add(const QString& relative, int relationship, const QString& key,
                  const QString& text);
    int Count() const { return int(nodes_.size()); }
    // 1-based position in the order of adding.
    TreeNode* operator()(int position) const { return nodes_.at(position - 1).get(); }
    TreeNode* nodeFor(const QTreeWidgetItem* item) const;

private:
    friend class TreeView;
    explicit TreeNodes(TreeView* tree) : tree_(tree) {}
    TreeView* tree_;
    std::vector<std::unique_ptr<TreeNode>> nodes_;
    QHash<QString, TreeNode*> byKey_;
    QHash<const QTreeWidgetItem*, TreeNode*> byItem_;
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

    void setStyle(int style);
    int Style() const { return style_; }
    void setImageList(const QList<QIcon>* images);
    void setSorted(bool sorted);
    bool Sorted() const { return sorted_; }
    // 0 gives the smallest indentation that still shows the levels.
    void setIndentation(float indentation);
    QString PathSeparator() const { return QStringLiteral("/"); }

    bool Visible() const { return !isHidden(); }
    void setVisible(bool visible) override;
    float Left() const;  // twips
    float Top() const;   // twips
    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    // Opens the in-place editor on the selected node.
    void StartLabelEdit();

    TreeNode* selectedNode() const;
    QIcon imageAt(int index) const;

signals:
    // x and y are in twips, relative to the tree.
    void MouseDown(int button, int shift, float x, float y);
    void NodeClick(krellix::TreeNode* node);
    void DblClick();
    void KeyDown(int keyCode, int shift);
    // Once per finished edit (not after Esc); setting cancel keeps the old text.
    void AfterLabelEdit(bool& cancel, const QString& newString);
    // The selection moved by keyboard to another node.
    void SelectionMovedByKeyboard(krellix::TreeNode* node);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    friend class TreeNode;
    friend class TreeNodes;
    class LabelDelegate;

    TreeNodes nodes_;
    const QList<QIcon>* images_ = nullptr;
    int style_ = 0;
    bool sorted_ = false;
};

} // namespace krellix
