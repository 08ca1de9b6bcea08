#include "app/frmmain.h"
#include "core/messagetexts.h"

#include "core/dialogs.h"
#include "core/library/demonames.h"
#include "sys/fileops.h"
#include "toolkit/treeview.h"

namespace krellix {

void FrmMain::mnuDuplicate_Click()
{
    if (!CurrentNode_)
        return;
    QString name;
    QString folderPart;
    library::SplitPath(CurrentNode_.FullPath(), name, folderPart);
    const QString copyName = texts_.itmCopy + QStringLiteral(" ") + name;
    // The prefix comes from the language file: one holding a path separator would put the
    // copy outside the item's folder, so such a name is refused as a typed one would be.
    if (!library::IsValidFileName(copyName)) {
        dialogs_.messageBox(texts_.errCharacters, MB_ICONINFORMATION, ProductTitle);
        return;
    }

    // The shell copies without ever overwriting and tells the user itself when the copy's
    // name is taken; the rebuild shows what is on disk either way.
    QString copyRelativePath = folderPart + copyName;
    CopyPath(itemFullPath(CurrentNode_), DemoFolder_ + QStringLiteral("/") + copyRelativePath, 0,
             &dialogs_);
    bool keepSelection = false;
    DemoListRefresh(keepSelection, copyRelativePath);
}

void FrmMain::mnuDelete_Click()
{
    if (!CurrentNode_)
        return;
    const QString kind = IsDemoNode(CurrentNode_) ? texts_.itmDemo : texts_.itmDir;
    const QString fullPath = itemFullPath(CurrentNode_);
    // The item asked about, not whatever another program puts under its name meanwhile.
    const ChosenItem chosen(fullPath);
    const QString question =
        texts_.itmDelete + QStringLiteral(" ") + kind + QStringLiteral(" ?") + CRLF + fullPath;
    const QString title = productTitle(texts_.itmDeletion);
    if (dialogs_.messageBox(question, MB_YESNO | MB_ICONQUESTION, title) != IDYES)
        return;

    // To the trash, from where the user can restore it; a demo's note stays where it is.
    if (DeleteChosen(chosen, FOF_ALLOWUNDO | FOF_NOCONFIRMATION, &dialogs_) ==
        ChosenOutcome::Changed) {
        // The tree follows the disk once the user has read this.
        dialogs_.messageBox(texts_.errItemChanged.arg(fullPath), MB_ICONINFORMATION, ProductTitle);
        return;
    }
    bool keepSelection = false;
    QString nothingToSelect;
    DemoListRefresh(keepSelection, nothingToSelect);
}

} // namespace krellix
