#include "app/frmmain.h"
#include "core/messagetexts.h"

#include "core/dialogs.h"
#include "sys/pathtests.h"
#include "sys/processes.h"
#include "sys/wholefile.h"
#include "toolkit/controls.h"
#include "toolkit/treeview.h"

#include <QMenu>

namespace krellix {

namespace {

// Key codes of the keys the tree answers to.
enum TreeKey : int
{
    vbKeyDelete = 46,
    vbKeyF2 = 113,
    vbKeyF5 = 116
};

// The menu opens below and to the right of the pointer by this much, in twips.
constexpr float PopupOffsetX = 180;
constexpr float PopupOffsetY = 105;

} // namespace

void FrmMain::tvwDemos_MouseDown(int Button, int /*Shift*/, float x, float y)
{
    LastMouseButton = Button;
    LastMouseX = x;
    LastMouseY = y;
}

void FrmMain::showContextMenu(const TreeNode& node)
{
    node.setSelected(true);
    const bool isDemo = IsDemoNode(node);
    mnuExplore->setVisible(!isDemo);
    mnuExecute->setVisible(isDemo);
    mnuSep2->setVisible(isDemo);
    mnuNotes->setVisible(isDemo);

    const float x = tvwDemos->Left() + LastMouseX + PopupOffsetX;
    const float y = tvwDemos->Top() + LastMouseY + PopupOffsetY;
    mnuFile->popup(mapToGlobal(QPoint(twipsToPixels(x), twipsToPixels(y))));
}

void FrmMain::tvwDemos_DblClick()
{
    if (LastMouseButton == vbLeftButton && CurrentNode_ && IsDemoNode(CurrentNode_))
        cmdStartDemo_Click();
}

void FrmMain::tvwDemos_KeyDown(int KeyCode, int /*Shift*/)
{
    switch (KeyCode) {
    case vbKeyF2:
        mnuRename_Click();
        break;
    case vbKeyDelete:
        mnuDelete_Click();
        break;
    case vbKeyF5:
        mnuReload_Click();
        break;
    default:
        break;
    }
}

void FrmMain::mnuExplore_Click()
{
    if (!CurrentNode_ || IsDemoNode(CurrentNode_))
        return;
    long errorCode = 0;
    ShellExecuteVerb(VERB_EXPLORE, itemFullPath(CurrentNode_), QString(), QString(), SW_SHOWNORMAL,
                     errorCode);
}

void FrmMain::mnuExecute_Click()
{
    cmdStartDemo_Click();
}

void FrmMain::mnuReload_Click()
{
    bool keepSelection = true;
    QString itemToSelect;
    DemoListRefresh(keepSelection, itemToSelect);
}

void FrmMain::mnuNotes_Click()
{
    if (!CurrentNode_ || !IsDemoNode(CurrentNode_))
        return;
    // A note beside a demo that is gone would be an orphan: the tree catches up instead.
    if (!IsFile(itemFullPath(CurrentNode_))) {
        mnuReload_Click();
        return;
    }
    // An existing note is never written to; a new one starts empty. Its icon changes with
    // the next rebuild that finds text in it. Writing nothing reports no success, so the
    // note itself tells whether it was made.
    const QString notePath = CurrentNode_.Tag();
    if (!IsFile(notePath)) {
        WriteFileData(notePath, FileDataValue(QString()), false);
        if (!IsFile(notePath)) {
            dialogs_.messageBox(texts_.errNoteNotCreated + CRLF + notePath, MB_ICONINFORMATION,
                                ProductTitle);
            return;
        }
    }
    long errorCode = 0;
    ShellExecuteVerb(0, QStringLiteral("notepad"), QString(), notePath, SW_SHOWNORMAL, errorCode);
}

} // namespace krellix
