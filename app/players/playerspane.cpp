/*
 * Shows the library's players, one player's page and the moments a search asks for, each in its
 * own tab, all filled by answers from the finder. A request takes the next number from tickets_
 * and remembers it for its kind; an answer with another number belongs to an outdated request and
 * is dropped. A changed query, changed joins and the pane being shown lead to ask at once, while
 * news from the index goes through askSoon, which spaces the requests out. Joining and separating
 * players go to the indexer, and the rows change only when the finder answers again.
 */
#include "app/players/playerspane.h"

#include "app/libraryservices.h"
#include "app/players/fittedcolumns.h"
#include "app/players/momentlist.h"
#include "app/players/momentsmodel.h"
#include "app/players/playerpage.h"
#include "app/players/playersmodel.h"
#include "core/search/momentquery.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace krellix {

namespace {

// While the index grows, what the pane shows is asked again at most this often: adding up a
// large library's players takes a while, and the rows should not move under the user at every
// demo indexed.
constexpr qint64 AskAgainAfterMs = 3000;
// The moments of a search listed at most: the biggest or the newest, as the list is sorted.
constexpr qsizetype MomentsListed = 1000;

QString number(qint64 value)
{
    return QLocale().toString(value);
}

} // namespace

PlayersPane::PlayersPane(LibraryServices& services, QWidget* parent)
    : QWidget(parent), services_(services)
{
    // The widgets come first, because the slots connected below use them without testing for null.
    createControls();
    search::LibraryFinder& finder = services_.finder();
    connect(&finder, &search::LibraryFinder::playersFound, this, &PlayersPane::playersFound);
    connect(&finder, &search::LibraryFinder::playerPageFound, this, &PlayersPane::pageFound);
    connect(&finder, &search::LibraryFinder::momentsFound, this, &PlayersPane::momentsFound);
    connect(&finder, &search::LibraryFinder::playersChanged, this, &PlayersPane::askSoon);
    // Names the user joined show joined at once.
    connect(&finder, &search::LibraryFinder::joinsChanged, this, &PlayersPane::ask);
    // The timer leads back to askSoon, not to ask, so the pause is measured again when it fires: a
    // request made meanwhile restarts the wait, and a timer that fires slightly early only waits
    // out the rest.
    askAgain_.setSingleShot(true);
    connect(&askAgain_, &QTimer::timeout, this, &PlayersPane::askSoon);
}

void PlayersPane::createControls()
{
    setObjectName(QStringLiteral("pnlPlayers"));
    model_ = new PlayersModel(this);
    tabPlayers = new QTabWidget(this);
    tabPlayers->setObjectName(QStringLiteral("tabPlayers"));

    pgPlayers = new QWidget(tabPlayers);
    lblPlayersStatus = new QLabel(pgPlayers);
    lblPlayersStatus->setObjectName(QStringLiteral("lblPlayersStatus"));
    lvwPlayers = new QTreeView(pgPlayers);
    lvwPlayers->setObjectName(QStringLiteral("lvwPlayers"));
    lvwPlayers->setModel(model_);
    lvwPlayers->setRootIsDecorated(false);
    lvwPlayers->setUniformRowHeights(true);
    lvwPlayers->setAllColumnsShowFocus(true);
    lvwPlayers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwPlayers->setSortingEnabled(true);
    // With sorting enabled, setting the indicator makes the view call the model's sort. The model
    // is still empty, but it remembers the column and direction, so the first records arrive
    // sorted by kills, highest first.
    lvwPlayers->header()->setSortIndicator(
        PlayersModel::FirstFigureColumn + int(FigureColumn::Kills), Qt::DescendingOrder);
    mnuPlayerPage = new QAction(this);
    mnuPlayerPage->setObjectName(QStringLiteral("mnuPlayerPage"));
    mnuSamePlayer = new QAction(this);
    mnuSamePlayer->setObjectName(QStringLiteral("mnuSamePlayer"));
    mnuSeparatePlayer = new QAction(this);
    mnuSeparatePlayer->setObjectName(QStringLiteral("mnuSeparatePlayer"));
    lvwPlayers->addActions({mnuPlayerPage, mnuSamePlayer, mnuSeparatePlayer});
    lvwPlayers->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* column = new QVBoxLayout(pgPlayers);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(lblPlayersStatus);
    column->addWidget(lvwPlayers, 1);
    tabPlayers->addTab(pgPlayers, QString());

    lstMoments = new MomentList(QStringLiteral("Moments"), tabPlayers);
    tabPlayers->addTab(lstMoments, QString());
    pgPlayer = new PlayerPageView(tabPlayers);
    pgPlayer->setObjectName(QStringLiteral("pgPlayer"));
    // The page's tab shows while a player's page is open.
    tabPlayers->addTab(pgPlayer, QString());
    tabPlayers->setTabVisible(tabPlayers->indexOf(pgPlayer), false);
    connectList(*lstMoments);
    connectList(pgPlayer->moments());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabPlayers);

    const auto openCurrent = [this] {
        if (const QModelIndex current = lvwPlayers->currentIndex(); current.isValid())
            showPlayer(model_->recordAt(current.row()).key);
    };
    connect(lvwPlayers, &QTreeView::activated, this, openCurrent);
    connect(mnuPlayerPage, &QAction::triggered, this, openCurrent);
    connect(mnuSamePlayer, &QAction::triggered, this, &PlayersPane::joinChosen);
    connect(mnuSeparatePlayer, &QAction::triggered, this, &PlayersPane::separateCurrent);
    connect(lvwPlayers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PlayersPane::updateJoinCommands);
    connect(lvwPlayers->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &PlayersPane::updateJoinCommands);
    connect(model_, &QAbstractItemModel::modelReset, this, &PlayersPane::updateJoinCommands);
    // Disabled by hand because updateJoinCommands leaves the commands alone until the texts are
    // set.
    for (QAction* command : {mnuPlayerPage, mnuSamePlayer, mnuSeparatePlayer})
        command->setEnabled(false);
    connect(pgPlayer, &PlayerPageView::backRequested, this, [this] {
        // Without a key, ask no longer requests the page. The players' tab is made current before
        // the page's tab is hidden, so the tab widget does not choose the next tab itself.
        pageKey_.clear();
        tabPlayers->setCurrentWidget(pgPlayers);
        tabPlayers->setTabVisible(tabPlayers->indexOf(pgPlayer), false);
    });
    // The moments of the library come the biggest or the newest first, as the list is sorted.
    connect(lstMoments, &MomentList::sortedBy, this, [this](int column, Qt::SortOrder) {
        const players::MomentOrder order = column == MomentsModel::RecordedColumn
                                               ? players::MomentOrder::Newest
                                               : players::MomentOrder::Biggest;
        // Changing the order needs a new request, not just a new sorting of the rows: when more
        // moments match than are listed, the biggest and the newest are different sets. Sorting by
        // a column other than these two keeps the order last asked for, so after Newest such a
        // sort still works on the newest moments.
        if (order != momentOrder_ &&
            (column == MomentsModel::RecordedColumn || column == MomentsModel::WhatColumn)) {
            momentOrder_ = order;
            askMoments();
        }
    });
}

void PlayersPane::connectList(MomentList& list)
{
    connect(&list, &MomentList::opened, this, &PlayersPane::momentOpened);
    connect(&list, &MomentList::watchRequested, this, &PlayersPane::watchRequested);
    connect(&list, &MomentList::cutRequested, this, &PlayersPane::cutRequested);
}

void PlayersPane::setTexts(const HeldTexts& texts)
{
    // Stored before anything else, since updateJoinCommands and askMoments below read texts_ and
    // not the parameter.
    texts_ = texts;
    const QStringList figures = figureTitles(texts);
    // The titles must follow the order of PlayersModel::Column: the name, the figures, then
    // weapons, maps, victim and killer. The model looks them up by position.
    QStringList titles{texts.itmName};
    titles += figures;
    titles += {texts.itmWeapons, texts.itmMaps, texts.itmMostKilled, texts.itmMostKilledBy};
    model_->setWords({titles, texts.itmPlayerJoined});
    tabPlayers->setTabText(tabPlayers->indexOf(pgPlayers), texts.itmPlayersTab);
    mnuPlayerPage->setText(texts.actPlayerPage);
    lstMoments->setTexts(texts);
    pgPlayer->setTexts(texts);
    updateJoinCommands();
    askMoments();
}

void PlayersPane::setQuery(const search::SearchQuery& query)
{
    // The same query is skipped only once a request has gone out. sinceAsked_ becomes valid in
    // ask, which does nothing while the pane is hidden.
    if (query == query_ && sinceAsked_.isValid())
        return;
    query_ = query;
    const bool asked = search::momentFilterOf(query).asksAny();
    // True only when the query goes from asking for no moments to asking for some, so typing on in
    // such a search does not emit momentsAsked again.
    const bool newly = asked && !asksMoments_;
    asksMoments_ = asked;
    ask();
    if (newly)
        emit momentsAsked();
}

void PlayersPane::showMoments()
{
    tabPlayers->setCurrentWidget(lstMoments);
}

void PlayersPane::setCutting(bool cutting)
{
    lstMoments->setCutting(cutting);
    pgPlayer->moments().setCutting(cutting);
}

void PlayersPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Catches up with a query or index change that came while the pane was hidden, when ask
    // returned early.
    ask();
}

void PlayersPane::showPlayer(const QString& key)
{
    pageKey_ = key;
    tabPlayers->setTabVisible(tabPlayers->indexOf(pgPlayer), true);
    // A player missing from the rows, perhaps filtered out by the search, is titled by the key
    // until pageFound brings the name.
    const int row = model_->rowOf(key);
    tabPlayers->setTabText(tabPlayers->indexOf(pgPlayer),
                           row >= 0 ? model_->recordAt(row).name : key);
    tabPlayers->setCurrentWidget(pgPlayer);
    pageTicket_ = ++tickets_;
    services_.finder().askPlayerPage(pageTicket_, key, query_);
}

void PlayersPane::ask()
{
    // What nobody sees is not added up.
    if (!isVisible())
        return;
    sinceAsked_.restart();
    playersTicket_ = ++tickets_;
    services_.finder().askPlayers(playersTicket_, query_);
    // An open page depends on the query too, so it is requested again along with the list.
    if (!pageKey_.isEmpty()) {
        pageTicket_ = ++tickets_;
        services_.finder().askPlayerPage(pageTicket_, pageKey_, query_);
    }
    askMoments();
}

void PlayersPane::askSoon()
{
    // An empty list (the index still telling what it holds) fills as soon as it can.
    if (model_->rowCount() > 0 && sinceAsked_.isValid() &&
        sinceAsked_.elapsed() < AskAgainAfterMs) {
        // A running timer is left alone, so a steady stream of changes cannot keep pushing the
        // request back. If 1200 ms have passed since the last request, the timer is set to the
        // remaining 1800 ms.
        if (!askAgain_.isActive())
            askAgain_.start(int(AskAgainAfterMs - sinceAsked_.elapsed()));
        return;
    }
    ask();
}

void PlayersPane::askMoments()
{
    // Needs no finder, so the hint and the zero count are set even while the pane is hidden.
    if (!asksMoments_) {
        lstMoments->setMoments({}, texts_.itmMomentsHint);
        tabPlayers->setTabText(tabPlayers->indexOf(lstMoments), texts_.itmMomentsTab.arg(0));
        return;
    }
    if (!isVisible())
        return;
    momentsTicket_ = ++tickets_;
    services_.finder().askMoments(momentsTicket_, query_, momentOrder_, MomentsListed);
}

void PlayersPane::playersFound(quint64 ticket, const QList<players::PlayerRecord>& records)
{
    if (ticket != playersTicket_)
        return;
    // The player chosen stays chosen.
    const QModelIndex current = lvwPlayers->currentIndex();
    // The key is copied before setRecords, because the reset invalidates the index and the same
    // row may hold another player afterwards.
    const QString chosen = current.isValid() ? model_->recordAt(current.row()).key : QString();
    model_->setRecords(records);
    fitColumnsOnce(*lvwPlayers);
    // A player no longer among the records gives -1, and no row becomes current.
    if (const int row = model_->rowOf(chosen); row >= 0)
        lvwPlayers->setCurrentIndex(model_->index(row, 0));
    lblPlayersStatus->setText(texts_.itmPlayersCount.arg(number(records.size())));
    tabPlayers->setTabText(tabPlayers->indexOf(pgPlayers), texts_.itmPlayersTab);
}

void PlayersPane::pageFound(quint64 ticket, const std::optional<players::PlayerPage>& page)
{
    if (ticket != pageTicket_)
        return;
    pgPlayer->showPage(page);
    // With no page found, the tab keeps the title showPlayer gave it.
    if (page)
        tabPlayers->setTabText(tabPlayers->indexOf(pgPlayer), page->record.name);
}

void PlayersPane::momentsFound(quint64 ticket, const players::MomentList& moments)
{
    if (ticket != momentsTicket_)
        return;
    // The status appears only when the list was cut off, for example 1000 shown of 2500 found. The
    // tab's title carries the full total in either case.
    const QString status =
        moments.total > moments.moments.size()
            ? texts_.itmMomentsShown.arg(number(moments.moments.size()), number(moments.total))
            : QString();
    lstMoments->setMoments(moments.moments, status);
    tabPlayers->setTabText(tabPlayers->indexOf(lstMoments),
                           texts_.itmMomentsTab.arg(number(moments.total)));
}

QList<players::PlayerRecord> PlayersPane::chosenRecords() const
{
    QList<players::PlayerRecord> chosen;
    for (const QModelIndex& row : lvwPlayers->selectionModel()->selectedRows())
        chosen.append(model_->recordAt(row.row()));
    return chosen;
}

void PlayersPane::updateJoinCommands()
{
    if (texts_.actSamePlayer.isEmpty())
        return; // the language is not applied yet
    const QModelIndex current = lvwPlayers->currentIndex();
    const bool any = current.isValid();
    // Points into the model's own list, so it must not be kept beyond this call: the next reset or
    // sort changes what lies there.
    const players::PlayerRecord* record = any ? &model_->recordAt(current.row()) : nullptr;
    mnuPlayerPage->setEnabled(any);
    // The rows chosen with the current one are joined to it.
    mnuSamePlayer->setEnabled(any && chosenRecords().size() > 1);
    mnuSamePlayer->setText(texts_.actSamePlayer.arg(record ? record->name : QString()));
    mnuSeparatePlayer->setEnabled(record && !record->joined.isEmpty());
    mnuSeparatePlayer->setText(
        texts_.actSeparatePlayer.arg(record ? record->joined.join(u", ") : QString()));
}

void PlayersPane::joinChosen()
{
    const QModelIndex current = lvwPlayers->currentIndex();
    if (!current.isValid())
        return;
    // The current row decides which player the others are joined to. With A, B and C chosen and B
    // current, A and C are joined to B, and B itself is skipped. The key and the chosen records
    // are copies, so the loop does not depend on the rows staying in place.
    const QString player = model_->recordAt(current.row()).key;
    for (const players::PlayerRecord& record : chosenRecords())
        if (record.key != player)
            services_.indexer().joinPlayers(record.key, player);
}

void PlayersPane::separateCurrent()
{
    const QModelIndex current = lvwPlayers->currentIndex();
    if (!current.isValid())
        return;
    // Goes through joinedKeys, not the names in joined, because the indexer is told of players by
    // key. Every name joined to the current player is separated, not a chosen one.
    for (const QString& joined : model_->recordAt(current.row()).joinedKeys)
        services_.indexer().joinPlayers(joined, QString());
}

} // namespace krellix
