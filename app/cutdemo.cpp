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
    if (outcome.result == Result::Written)
        showWrittenCut(outcome.path);
    else if (outcome.result != Result::Cancelled)
        dialogs_.messageBox(cutNotMadeText(order, outcome), MB_ICONINFORMATION,
                            productTitle(texts_.itmCutTitle));
}

QString FrmMain::cutNotMadeText(const cut::CutOrder& order, const cut::CutOutcome& outcome) const
{
    using Result = cut::CutOutcome::Result;
    switch (outcome.result) {
    case Result::Written:
    case Result::Cancelled:
        break;
    case Result::NotARecording:
        return texts_.errRecordingUnreadable;
    case Result::Damaged:
        return texts_.errCutDamaged;
    case Result::Empty:
        return texts_.errCutEmpty.arg(demo::lengthText(order.range.fromMs),
                                      demo::lengthText(order.range.toMs));
    case Result::NotWritten:
        return texts_.errCutNotWritten.arg(QFileInfo(outcome.path).absolutePath(), outcome.reason);
    }
    return {};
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
