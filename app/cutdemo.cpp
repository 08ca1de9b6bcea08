#include "app/frmmain.h"

#include "app/events/demoeventspanel.h"
#include "app/libraryservices.h"
#include "core/demo/detailstexts.h"
#include "core/dialogs.h"
#include "core/library/incomingdemo.h"

#include <QFileInfo>

namespace krellix {

void FrmMain::pnlDemoEvents_CutRequested(const cut::CutOrder& order)
{
    // The panel asks for no cut while one runs, and the runner would refuse it.
    if (services_.cutRunner().start(order))
        pnlDemoEvents->setCutting(true);
}

void FrmMain::cutRunner_Finished(const cut::CutOrder& order, const cut::CutOutcome& outcome)
{
    using Result = cut::CutOutcome::Result;
    pnlDemoEvents->setCutting(false);
    QString why;
    switch (outcome.result) {
    case Result::Written:
        showWrittenCut(outcome.path);
        return;
    case Result::Cancelled:
        return;
    case Result::NotARecording:
        why = texts_.errRecordingUnreadable;
        break;
    case Result::Damaged:
        why = texts_.errCutDamaged;
        break;
    case Result::Empty:
        why = texts_.errCutEmpty.arg(demo::lengthText(order.range.fromMs),
                                     demo::lengthText(order.range.toMs));
        break;
    case Result::NotWritten:
        why = texts_.errCutNotWritten.arg(QFileInfo(order.demoPath).absolutePath(), outcome.reason);
        break;
    }
    dialogs_.messageBox(why, MB_ICONINFORMATION, productTitle(texts_.itmCutTitle));
}

// The tree is listed again where the user left it, as when another program adds a demo, and
// the cut selected; a cut written beside a demo of a folder the tree no longer shows leaves the
// tree alone.
void FrmMain::showWrittenCut(const QString& writtenPath)
{
    const QString relativePath = library::pathInDemoFolder(DemoFolder_, writtenPath);
    if (relativePath.isEmpty())
        return;
    listAgainInPlace();
    DLSelectItem(relativePath);
}

} // namespace krellix
