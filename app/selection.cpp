#include "app/frmmain.h"

#include "toolkit/treeview.h"

namespace krellix {

namespace {

// A node's path ends with its own name, so a node whose name cannot end a path that matches
// is passed over without building its whole path. Names are lower-cased like the paths.
bool mayEndPath(const QString& name, const QString& target, const QString& demoTarget)
{
    if (target.endsWith(name))
        return true;
    // Without its last two characters the path ends in the name's rest, unless the name is
    // so short that the cut reaches the folders above it.
    return name.size() < 2 || demoTarget.endsWith(QStringView(name).chopped(2));
}

} // namespace

void FrmMain::tvwDemos_NodeClick(TreeNode* node)
{
    CurrentNode_ = node;
    if (LastMouseButton == vbRightButton)
        showContextMenu(node);
}

void FrmMain::tvwDemos_SelectionMovedByKeyboard(TreeNode* node)
{
    // The node the user sees selected is the one F2, Delete and the launch act on.
    CurrentNode_ = node;
}

bool FrmMain::prepareReselection(bool bKeepSelection, QString& sItemToSelect) const
{
    // Without a current item the user was working on nothing: nothing is selected again.
    if (!CurrentNode_)
        return false;
    if (bKeepSelection) {
        sItemToSelect = CurrentNode_->FullPath();
        return true;
    }
    return !sItemToSelect.isEmpty();
}

bool FrmMain::DLSelectItem(QString sItemFullpath)
{
    // A demo is also found by its path without the two characters after ".dm_".
    const QString target = sItemFullpath.toLower();
    const QString demoTarget = target + QStringLiteral(".dm_");
    const TreeNodes& nodes = tvwDemos->Nodes();
    const int count = nodes.Count();
    for (int position = 1; position <= count; ++position) {
        TreeNode* node = nodes(position);
        if (!mayEndPath(node->Text().toLower(), target, demoTarget))
            continue;
        const QString path = node->FullPath().toLower();
        if (path != target && (path.size() < 2 || QStringView(path).chopped(2) != demoTarget))
            continue;
        CurrentNode_ = node;
        node->setSelected(true);
        node->EnsureVisible();
        tvwDemos->SetFocus();
        return true;
    }
    return false;
}

} // namespace krellix
