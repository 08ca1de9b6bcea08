#include "app/frmmain.h"
#include "core/messagetexts.h"

#include "core/dialogs.h"
#include "core/library/demonames.h"
#include "sys/fileops.h"
#include "sys/pathtests.h"
#include "toolkit/treeview.h"

#include <QTimer>

namespace krellix {

void FrmMain::mnuRename_Click()
{
    // The editor opens on the item the rename will act on, never on another one.
    if (!CurrentNode_)
        return;
    // The rename is for the item the editor opened on, not for whatever another program puts
    // under its name while the user types.
    editedItem_ = ChosenItem(itemFullPath(CurrentNode_));
    CurrentNode_.setSelected(true);
    tvwDemos->StartLabelEdit();
}

void FrmMain::tvwDemos_AfterLabelEdit(bool& Cancel, const QString& NewString)
{
    // The label only changes when the disk does: the rebuild after the rename shows the new
    // name. The rename runs from the timer, once the tree has left its editing event.
    Cancel = true;
    PendingLabelText = NewString;
    // A click elsewhere ends the edit and moves the current item before the timer ticks:
    // the rename is for the item that was edited, found again by its path.
    PendingLabelPath = tvwDemos->labelEditNode().FullPath();
    tmrAfterLabelEdit->start();
}

void FrmMain::tmrAfterLabelEdit_Timer()
{
    tmrAfterLabelEdit->stop();
    const ChosenItem chosen = std::move(editedItem_);
    const TreeNode edited = tvwDemos->nodeOf(listing().findExact(PendingLabelPath));
    if (edited)
        RenameSelectedItem(edited, chosen, PendingLabelText);
}

void FrmMain::RenameSelectedItem(const TreeNode& item, const ChosenItem& chosen, QString sNewName)
{
    QString currentName;
    QString folderPart;
    library::SplitPath(item.FullPath(), currentName, folderPart);
    if (sNewName.isEmpty())
        sNewName =
            dialogs_.inputBox(texts_.errValidFileName, texts_.itmRename, currentName).trimmed();
    if (sNewName.isEmpty() || sNewName == currentName)
        return;

    QString newRelativePath = folderPart + sNewName;
    const QString oldFullPath = itemFullPath(item);
    const QString newFullPath = DemoFolder_ + u'/' + newRelativePath;
    if (!acceptsNewName(item, sNewName, newFullPath))
        return;
    switch (RenameChosen(chosen, newFullPath)) {
    case ChosenOutcome::Done:
        break;
    case ChosenOutcome::Failed:
        dialogs_.messageBox(texts_.errRenaming, MB_ICONINFORMATION, ProductTitle);
        return;
    case ChosenOutcome::Changed:
        // The tree follows the disk once the user has read this.
        dialogs_.messageBox(texts_.errItemChanged.arg(oldFullPath), MB_ICONINFORMATION,
                            ProductTitle);
        return;
    }

    // The note follows its demo unless that would take the place of another note.
    if (item.isDemo()) {
        const QString oldNote = library::noteNameOf(oldFullPath);
        const QString newNote = library::noteNameOf(newFullPath);
        if (IsFile(oldNote) && !IsFile(newNote))
            RenamePath(oldNote, newNote, 0, nullptr);
    }
    bool keepSelection = false;
    DemoListRefresh(keepSelection, newRelativePath);
}

bool FrmMain::acceptsNewName(const TreeNode& item, const QString& newName,
                             const QString& newFullPath)
{
    const bool isDemo = item.isDemo();
    if (!library::IsValidFileName(newName)) {
        dialogs_.messageBox(texts_.errCharacters, MB_ICONINFORMATION, ProductTitle);
        return false;
    }
    if (isDemo && !library::HasDemoMarker(newName)) {
        dialogs_.messageBox(texts_.errInvalidFilename, MB_OK);
        return false;
    }
    // A folder named "." or ".." would name the item's own folder or its parent: the
    // existence test finds that folder and refuses (a demo's name failed the marker test).
    if (isDemo && IsFile(newFullPath)) {
        dialogs_.messageBox(texts_.errExistingDemo, MB_ICONINFORMATION, ProductTitle);
        return false;
    }
    if (!isDemo && DirExists(newFullPath)) {
        dialogs_.messageBox(texts_.errExistingDirectory, MB_ICONINFORMATION, ProductTitle);
        return false;
    }
    return true;
}

} // namespace krellix
