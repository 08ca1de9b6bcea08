/*
 * Presents the tree's entries as node objects. A node is a tree, an entry number and the number of
 * the build it was made in; its methods look the rest up in the tree at each call. They do not
 * check the build themselves, so test a kept node before using it.
 */
#include "toolkit/treeview.h"

#include "toolkit/demotreemodel.h"

namespace krellix {

// --- TreeNode -------------------------------------------------------------------------------

TreeNode::operator bool() const
{
    // setLibrary() raises the tree's build number, which turns nodes of the earlier listing false.
    return tree_ && build_ == tree_->build_;
}

bool TreeNode::isDemo() const
{
    return tree_->library().at(entry_).kind == library::LibraryEntry::Kind::Demo;
}

QString TreeNode::Key() const
{
    const library::LibraryEntry& entry = tree_->library().at(entry_);
    if (entry.kind != library::LibraryEntry::Kind::Folder)
        return QString();
    // Folder number 26 gives "k1A".
    return QStringLiteral("k") + QString::number(entry.folderNumber, 16).toUpper();
}

QString TreeNode::Text() const
{
    return tree_->library().name(entry_);
}

int TreeNode::Image() const
{
    return tree_->model_->imageOf(entry_);
}

int TreeNode::ExpandedImage() const
{
    return tree_->model_->expandedImageOf(entry_);
}

QString TreeNode::Tag() const
{
    return isDemo() ? tree_->library().notePath(entry_) : QString();
}

QString TreeNode::FullPath() const
{
    return tree_->library().relativePath(entry_);
}

bool TreeNode::Selected() const
{
    return tree_->selectionModel()->isSelected(index());
}

void TreeNode::setSelected(bool selected) const
{
    // Selecting also moves the current row; deselecting leaves it where it is.
    if (selected)
        tree_->setCurrentIndex(index());
    else
        tree_->selectionModel()->select(index(), QItemSelectionModel::Deselect);
}

bool TreeNode::Expanded() const
{
    return tree_->isExpanded(index());
}

void TreeNode::EnsureVisible() const
{
    // Scrolling comes last, since a row inside a closed folder has no place to scroll to.
    for (QModelIndex ancestor = index().parent(); ancestor.isValid(); ancestor = ancestor.parent())
        tree_->expand(ancestor);
    tree_->scrollTo(index());
}

TreeNode TreeNode::parent() const
{
    return tree_->nodeOf(tree_->library().at(entry_).parent);
}

QModelIndex TreeNode::index() const
{
    return tree_->model_->indexOf(entry_);
}

// --- TreeNodes ------------------------------------------------------------------------------

int TreeNodes::Count() const
{
    return tree_->library().size();
}

TreeNode TreeNodes::operator()(int position) const
{
    // Positions run from 1 to Count(); others give a node that tests false.
    return tree_->nodeOf(position - 1);
}

} // namespace krellix
