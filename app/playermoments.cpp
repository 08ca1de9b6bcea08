#include "app/frmmain.h"

#include "app/events/demoeventspanel.h"
#include "app/libraryservices.h"
#include "app/players/momentcut.h"
#include "app/players/playerspane.h"
#include "app/search/librarysearchbar.h"
#include "toolkit/treeview.h"

#include <QAction>
#include <QLineEdit>
#include <QResizeEvent>

#include <algorithm>

namespace krellix {

namespace {

// How much larger than at the start the window grows to show the pane beside the events panel.
const QSize RoomForPlayers(twipsToPixels(7500), twipsToPixels(4500));

} // namespace

void FrmMain::createPlayersPane()
{
    pnlPlayers = new PlayersPane(services_, this);
    pnlPlayers->hide();
    mnuShowPlayers = new QAction(this);
    mnuShowPlayers->setObjectName(QStringLiteral("mnuShowPlayers"));
    mnuShowPlayers->setCheckable(true);
    connect(mnuShowPlayers, &QAction::toggled, this, &FrmMain::showPlayersPane);
    barLibrarySearch->addMenuAction(mnuShowPlayers);
    connect(barLibrarySearch, &LibrarySearchBar::searched, pnlPlayers, &PlayersPane::setQuery);
    // The search's highlight words list their moments beside the narrowed tree, in a window
    // that shows the events panel: a window that grew while a word was typed would surprise.
    connect(pnlPlayers, &PlayersPane::momentsAsked, this, [this] {
        if (!pnlDemoEvents->isVisible())
            return;
        showPlayersPane(true);
        pnlPlayers->showMoments();
    });
    connect(pnlPlayers, &PlayersPane::momentOpened, this, &FrmMain::openMoment);
    connect(pnlPlayers, &PlayersPane::watchRequested, this, &FrmMain::watchMoment);
    connect(pnlPlayers, &PlayersPane::cutRequested, this, &FrmMain::cutMoment);
    connect(&services_.cutRunner(), &cut::DemoCutRunner::finished, pnlPlayers,
            [this] { pnlPlayers->setCutting(false); });
}

void FrmMain::showPlayersPane(bool shown)
{
    playersShown_ = shown;
    mnuShowPlayers->setChecked(shown);
    if (shown)
        resize(size().expandedTo(minimumSize() + RoomForPlayers));
    QResizeEvent again(size(), size());
    resizeEvent(&again);
}

QRect FrmMain::placePlayersPane(const QRect& eventsArea)
{
    if (!playersShown_)
        return eventsArea;
    const int width = eventsArea.width() * 2 / 5;
    pnlPlayers->setGeometry(eventsArea.adjusted(eventsArea.width() - width, 0, 0, 0));
    return eventsArea.adjusted(0, 0, -width - twipsToPixels(90), 0);
}

bool FrmMain::openMoment(const players::LibraryMoment& moment)
{
    // A demo that the search no longer shows is shown again with every other.
    if (!DLSelectItem(moment.demoPath)) {
        barLibrarySearch->clearSearch();
        if (!DLSelectItem(moment.demoPath))
            return false;
    }
    txtTimeMS->setText(
        QString::number(std::max<qint64>(0, moment.startServerTime - pnlDemoEvents->leadMs())));
    return true;
}

void FrmMain::watchMoment(const players::LibraryMoment& moment)
{
    if (!openMoment(moment))
        return;
    // As the events panel plays a moment: a replay from the lead before it.
    game::WatchRequest request;
    request.demoStart = qint32(moment.demoStart);
    request.leadMs = pnlDemoEvents->leadMs();
    request.moments = {{moment.startServerTime, moment.endServerTime}};
    pnlDemoEvents_WatchRequested(request);
}

void FrmMain::cutMoment(const players::LibraryMoment& moment)
{
    if (!openMoment(moment))
        return;
    const std::optional<cut::CutOrder> order =
        askMomentCut(dialogs_, texts_, moment, itemFullPath(CurrentNode_), pnlDemoEvents->leadMs());
    if (!order)
        return;
    pnlDemoEvents_CutRequested(*order);
    pnlPlayers->setCutting(true);
}

} // namespace krellix
