#include "app/frmmain.h"

#include "app/events/demoeventspanel.h"
#include "toolkit/treeview.h"

#include <QApplication>
#include <QTimer>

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

void FrmMain::searchNarrowed()
{
    // The commands act on what the user sees selected: a current item that the search leaves
    // out gives way to the first demo found.
    if (!tvwDemos->isNarrowed() || (CurrentNode_ && CurrentNode_.index().isValid()))
        return;
    CurrentNode_ = tvwDemos->firstShownDemo();
    if (CurrentNode_)
        CurrentNode_.setSelected(true);
    else
        pnlDemoEvents->showDemo(QString());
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

bool FrmMain::isUserBusy() const
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
           tvwDemos->isEditingLabel() || tmrAfterLabelEdit->isActive();
}

bool FrmMain::DLSelectItem(QString sItemFullpath)
{
    // A demo is also found by its path without the two characters after ".dm_".
    const TreeNode node = tvwDemos->nodeOf(listing().find(sItemFullpath));
    // A node that the search leaves out cannot be selected.
    if (!node || !node.index().isValid())
        return false;
    CurrentNode_ = node;
    node.setSelected(true);
    node.EnsureVisible();
    tvwDemos->SetFocus();
    return true;
}

} // namespace krellix
