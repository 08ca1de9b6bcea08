/*
 * Turns selected events, selected highlights or one player's kills into a reel of moments and
 * sends it out through watchRequested. The three watch methods differ only in where the moments
 * come from; watchRequest adds the demo's start and the lead to each reel. createWatchControls
 * needs the lists, the player box, the timeline and the models to exist already, as it hangs
 * actions and connections on them. After that, updateWatchCommands runs at each change of
 * selection, events or player and enables just the actions that have something to play.
 */
#include "app/events/demoeventspanel.h"

#include "app/events/demoeventsmodel.h"
#include "app/events/eventkindproxy.h"
#include "app/events/eventlist.h"
#include "app/events/eventtimeline.h"
#include "app/events/highlightsmodel.h"

#include <QAction>
#include <QComboBox>
#include <QListView>
#include <QTreeView>

namespace krellix {

namespace {

using Kind = game::WatchRequest::Kind;

// Shift+Enter in a list watches what is chosen in it, as Enter watches from its current line.
void addWatchThese(QAction* action, QWidget* view)
{
    // Qt tells the main Return key from the keypad's Enter, so both are bound.
    action->setShortcuts(
        {QKeySequence(Qt::SHIFT | Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Enter)});
    // Two actions share these keys. Bound to the focused widget alone, they don't become ambiguous
    // within the window.
    action->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(action);
}

} // namespace

void DemoEventsPanel::createWatchControls()
{
    mnuWatchEvents = new QAction(this);
    mnuWatchEvents->setObjectName(QStringLiteral("mnuWatchEvents"));
    addWatchThese(mnuWatchEvents, lvwEvents);
    mnuWatchHighlights = new QAction(this);
    mnuWatchHighlights->setObjectName(QStringLiteral("mnuWatchHighlights"));
    addWatchThese(mnuWatchHighlights, lvwHighlights);
    // Several highlights are chosen as several events are.
    lvwHighlights->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mnuWatchPlayerKills = new QAction(this);
    mnuWatchPlayerKills->setObjectName(QStringLiteral("mnuWatchPlayerKills"));
    cboEventsPlayer->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvwScoreboard->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QWidget* view :
         {static_cast<QWidget*>(cboEventsPlayer), static_cast<QWidget*>(lvwEvents),
          static_cast<QWidget*>(picEventsTimeline), static_cast<QWidget*>(lvwScoreboard)})
        view->addAction(mnuWatchPlayerKills);
    // Sets the first enabled states, so all three actions must exist by now.
    updateWatchCommands();

    connect(mnuWatchEvents, &QAction::triggered, this, &DemoEventsPanel::watchEvents);
    connect(mnuWatchHighlights, &QAction::triggered, this, &DemoEventsPanel::watchHighlights);
    connect(mnuWatchPlayerKills, &QAction::triggered, this, &DemoEventsPanel::watchPlayerKills);
    connect(picEventsTimeline, &EventTimeline::markActivated, this, [this](int row) {
        // Comes first because watchFromHere takes no row and works from the panel's own state.
        eventPicked(row);
        watchFromHere();
    });
    // These hold for the present selection models; a later setModel on a view would bring a new
    // one without the connection.
    for (const QAbstractItemView* view : {static_cast<QAbstractItemView*>(lvwEvents),
                                          static_cast<QAbstractItemView*>(lvwHighlights)})
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &DemoEventsPanel::updateWatchCommands);
    // A model reset clears the selection without selectionChanged, so the resets are followed as
    // well.
    for (const QAbstractItemModel* model :
         {static_cast<QAbstractItemModel*>(model_), static_cast<QAbstractItemModel*>(highlights_)})
        connect(model, &QAbstractItemModel::modelReset, this,
                &DemoEventsPanel::updateWatchCommands);
    connect(cboEventsPlayer, &QComboBox::currentIndexChanged, this,
            &DemoEventsPanel::updateWatchCommands);
}

void DemoEventsPanel::setWatchTexts()
{
    mnuWatchEvents->setText(texts_.actWatchThese);
    mnuWatchHighlights->setText(texts_.actWatchThese);
    mnuWatchPlayerKills->setText(texts_.actWatchPlayerKills);
}

// Reads the events unchecked: call it only with a demo's events loaded, as two selected rows or a
// found kill ensure.
game::WatchRequest DemoEventsPanel::watchRequest(Kind kind, QList<game::Moment> moments) const
{
    return {kind, model_->events()->firstServerTime, leadMs(), std::move(moments)};
}

void DemoEventsPanel::watchEvents()
{
    const QModelIndexList rows = lvwEvents->selectionModel()->selectedRows();
    // The same limit as in updateWatchCommands; change both together.
    if (rows.size() < 2)
        return;
    QList<game::Moment> moments;
    for (const QModelIndex& row : rows) {
        const qint32 at = listed_->eventAt(row.row()).serverTime;
        // An event is an instant, so it starts and ends at one time: 61500 gives {61500, 61500}.
        // The lead is not taken off here but travels in the request.
        moments.append({at, at});
    }
    emit watchRequested(watchRequest(Kind::Reel, std::move(moments)));
}

void DemoEventsPanel::watchHighlights()
{
    const QModelIndexList rows = lvwHighlights->selectionModel()->selectedRows();
    if (rows.size() < 2)
        return;
    QList<game::Moment> moments;
    for (const QModelIndex& row : rows) {
        const demo::Highlight& highlight = highlights_->highlightAt(row.row());
        // A highlight keeps its length: one from 90000 to 97000 gives {90000, 97000}.
        moments.append({highlight.startServerTime, highlight.endServerTime});
    }
    emit watchRequested(watchRequest(Kind::Reel, std::move(moments)));
}

void DemoEventsPanel::watchPlayerKills()
{
    QList<game::Moment> kills = chosenPlayersKills();
    // One kill is enough here, unlike the two rows the selections need.
    if (!kills.isEmpty())
        emit watchRequested(watchRequest(Kind::Reel, std::move(kills)));
}

// Goes through all the demo's events, not the filtered list, so kills count even while their kind
// is hidden.
QList<game::Moment> DemoEventsPanel::chosenPlayersKills() const
{
    const demo::DemoEvents* events = model_->events();
    const int player = cboEventsPlayer->currentData().toInt();
    QList<game::Moment> kills;
    // With no current entry the data converts to 0, which would pass for a client number, hence
    // the check of the index too.
    if (!events || cboEventsPlayer->currentIndex() < 0 || player < 0)
        return kills;
    for (const demo::DemoEvent& event : events->events) {
        if (event.kind == demo::DemoEventKind::Kill && event.killer == player)
            kills.append({event.serverTime, event.serverTime});
    }
    return kills;
}

void DemoEventsPanel::updateWatchCommands()
{
    mnuWatchEvents->setEnabled(lvwEvents->selectionModel()->selectedRows().size() > 1);
    mnuWatchHighlights->setEnabled(lvwHighlights->selectionModel()->selectedRows().size() > 1);
    mnuWatchPlayerKills->setEnabled(!chosenPlayersKills().isEmpty());
}

} // namespace krellix
