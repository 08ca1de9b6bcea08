#include "app/frmmain.h"

#include "toolkit/treeview.h"

namespace krellix {

void FrmMain::tvwDemos_NodeClick(const TreeNode& node)
{
    CurrentNode_ = node;
    if (LastMouseButton == vbRightButton)
        showContextMenu(node);
}

void FrmMain::tvwDemos_SelectionMovedByKeyboard(const TreeNode& node)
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
        sItemToSelect = CurrentNode_.FullPath();
        return true;
    }
    return !sItemToSelect.isEmpty();
}

bool FrmMain::DLSelectItem(QString sItemFullpath)
{
    // A demo is also found by its path without the two characters after ".dm_".
    const TreeNode node = tvwDemos->nodeOf(tvwDemos->library().find(sItemFullpath));
    if (!node)
        return false;
    CurrentNode_ = node;
    node.setSelected(true);
    node.EnsureVisible();
    tvwDemos->SetFocus();
    return true;
}

} // namespace krellix
