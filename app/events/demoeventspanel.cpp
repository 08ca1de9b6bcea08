#include "app/events/demoeventspanel.h"

#include "app/events/demoeventsmodel.h"
#include "app/events/eventlist.h"
#include "app/events/eventtimeline.h"
#include "app/events/highlightsmodel.h"
#include "app/events/scoreboardmodel.h"
#include "core/demo/colourcodes.h"
#include "core/demo/detailstexts.h"
#include "core/platform/systemtext.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace krellix {

namespace {

const QString LeadKey = QStringLiteral("Events/leadSeconds");
constexpr int DefaultLeadSeconds = 5;
constexpr int LongestLeadSeconds = 120;

const QColor OwnKillColour(0x2e, 0xa0, 0x43);
const QColor OwnDeathColour(0xd0, 0x30, 0x30);
const QColor TeamKillColour(0xe0, 0x90, 0x10);
const QColor OtherKillColour(0x90, 0x90, 0x90);
const QColor HighlightColour(0x30, 0x70, 0xd0);
const QColor AnnouncementColour(0xc8, 0xa0, 0x30);

} // namespace

DemoEventsPanel::DemoEventsPanel(const QString& settingsPath, store::DemoEventsLoader& loader,
                                 Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), settingsPath_(settingsPath), dialogs_(dialogs), loader_(loader)
{
    setObjectName(QStringLiteral("pnlDemoEvents"));
    createControls();
    connect(&loader_, &store::DemoEventsLoader::eventsRead, this, &DemoEventsPanel::eventsRead);
}

DemoEventsPanel::~DemoEventsPanel() = default;

void DemoEventsPanel::createControls()
{
    lblEventsStatus = new QLabel(this);
    lblEventsStatus->setObjectName(QStringLiteral("lblEventsStatus"));
    lblEventsStatus->setWordWrap(true);
    cboEventsPlayer = new QComboBox(this);
    cboEventsPlayer->setObjectName(QStringLiteral("cboEventsPlayer"));
    cboEventsPlayer->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblEventsLead = new QLabel(this);
    lblEventsLead->setObjectName(QStringLiteral("lblEventsLead"));
    spnEventsLead = new QSpinBox(this);
    spnEventsLead->setObjectName(QStringLiteral("spnEventsLead"));
    spnEventsLead->setRange(0, LongestLeadSeconds);
    spnEventsLead->setSuffix(QStringLiteral(" s"));
    spnEventsLead->setValue(
        QSettings(settingsPath_, QSettings::IniFormat).value(LeadKey, DefaultLeadSeconds).toInt());
    lblEventsLead->setBuddy(spnEventsLead);
    cmdWatchFromHere = new QPushButton(this);
    cmdWatchFromHere->setObjectName(QStringLiteral("cmdWatchFromHere"));
    cmdWatchFromHere->setEnabled(false);
    cmdWatchFromHere->setAutoDefault(false);
    picEventsTimeline = new EventTimeline(this);
    picEventsTimeline->setObjectName(QStringLiteral("picEventsTimeline"));
    picEventsTimeline->setContextMenuPolicy(Qt::ActionsContextMenu);
    createLists();

    // Enter in the timeline or either list watches, never in the lead's box or the scoreboard.
    mnuWatchFromHere = new QAction(this);
    mnuWatchFromHere->setObjectName(QStringLiteral("mnuWatchFromHere"));
    mnuWatchFromHere->setShortcuts({Qt::Key_Return, Qt::Key_Enter});
    mnuWatchFromHere->setShortcutContext(Qt::WidgetShortcut);
    for (QWidget* view : {static_cast<QWidget*>(picEventsTimeline),
                          static_cast<QWidget*>(lvwHighlights), static_cast<QWidget*>(lvwEvents)})
        view->addAction(mnuWatchFromHere);
    createWatchControls();
    createCutControls();
    layOut();

    connect(cboEventsPlayer, &QComboBox::activated, this, &DemoEventsPanel::playerChosen);
    connect(spnEventsLead, &QSpinBox::valueChanged, this, [this](int seconds) {
        QSettings(settingsPath_, QSettings::IniFormat).setValue(LeadKey, seconds);
    });
    connect(cmdWatchFromHere, &QPushButton::clicked, this, &DemoEventsPanel::watchFromHere);
    connect(mnuWatchFromHere, &QAction::triggered, this, &DemoEventsPanel::watchFromHere);
    connect(lvwEvents, &QTreeView::doubleClicked, this, &DemoEventsPanel::eventActivated);
    connect(lvwEvents->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DemoEventsPanel::currentEventChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, &DemoEventsPanel::currentEventChanged);
    connect(picEventsTimeline, &EventTimeline::markPicked, this, &DemoEventsPanel::eventPicked);
    connect(lvwHighlights->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DemoEventsPanel::highlightChosen);
    // Clicked again after other events were chosen, it is chosen again.
    connect(lvwHighlights, &QListView::clicked, this, &DemoEventsPanel::highlightChosen);
    for (const auto signal : {&QTreeView::clicked, &QTreeView::activated}) {
        connect(lvwScoreboard, signal, this, [this](const QModelIndex& index) {
            choosePlayer(index.data(ScoreboardModel::ClientNumberRole).toInt());
        });
    }
}

void DemoEventsPanel::createLists()
{
    model_ = new DemoEventsModel(this);
    highlights_ = new HighlightsModel(this);
    scoreboard_ = new ScoreboardModel(this);

    lblHighlights = new QLabel(this);
    lblHighlights->setObjectName(QStringLiteral("lblHighlights"));
    lvwHighlights = new QListView(this);
    lvwHighlights->setObjectName(QStringLiteral("lvwHighlights"));
    lvwHighlights->setModel(highlights_);
    lvwHighlights->setUniformItemSizes(true);
    lvwHighlights->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwHighlights->setContextMenuPolicy(Qt::ActionsContextMenu);
    lblHighlights->setBuddy(lvwHighlights);

    lvwEvents = new EventList(this);
    lvwEvents->setObjectName(QStringLiteral("lvwEvents"));
    lvwEvents->setModel(model_);
    lvwEvents->setRootIsDecorated(false);
    lvwEvents->setUniformRowHeights(true);
    lvwEvents->setAlternatingRowColors(true);
    lvwEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Shift and Ctrl choose several events, for a cut of them all.
    lvwEvents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwEvents->header()->setStretchLastSection(true);
    lvwEvents->setContextMenuPolicy(Qt::ActionsContextMenu);

    lvwScoreboard = new QTreeView(this);
    lvwScoreboard->setObjectName(QStringLiteral("lvwScoreboard"));
    lvwScoreboard->setModel(scoreboard_);
    lvwScoreboard->setRootIsDecorated(false);
    lvwScoreboard->setUniformRowHeights(true);
    lvwScoreboard->setAlternatingRowColors(true);
    lvwScoreboard->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwScoreboard->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwScoreboard->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvwScoreboard->header()->setStretchLastSection(false);
    // The best players on top, as a scoreboard reads.
    lvwScoreboard->sortByColumn(ScoreboardModel::KillsColumn, Qt::DescendingOrder);
    lvwScoreboard->setSortingEnabled(true);

    // On the window's black: light words for the captions, the states and the time axis; the
    // views and buttons keep their own colours.
    for (QWidget* onBlack : std::initializer_list<QWidget*>{lblEventsStatus, lblEventsLead,
                                                            lblHighlights, picEventsTimeline}) {
        QPalette colours = onBlack->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        onBlack->setPalette(colours);
    }
}

// The events beside the scoreboard: in the panel's width both show every column, while its
// height is short of rows.
void DemoEventsPanel::layOut()
{
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(cboEventsPlayer);
    controls->addStretch(1);
    controls->addWidget(lblEventsLead);
    controls->addWidget(spnEventsLead);
    controls->addWidget(cmdWatchFromHere);
    controls->addWidget(cmdCutDemo);

    auto* eventsSide = new QWidget(this);
    auto* events = new QVBoxLayout(eventsSide);
    events->setContentsMargins(0, 0, 0, 0);
    events->setSpacing(2);
    events->addWidget(lblHighlights);
    events->addWidget(lvwHighlights);
    events->addWidget(lvwEvents, 1);
    splEvents = new QSplitter(Qt::Horizontal, this);
    splEvents->setObjectName(QStringLiteral("splEvents"));
    splEvents->setChildrenCollapsible(false);
    splEvents->addWidget(eventsSide);
    splEvents->addWidget(lvwScoreboard);
    splEvents->setStretchFactor(0, 3);
    splEvents->setStretchFactor(1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addLayout(controls);
    layout->addWidget(picEventsTimeline);
    layout->addWidget(lblEventsStatus);
    layout->addWidget(splEvents, 1);
    lblEventsStatus->hide();
    lblHighlights->hide();
    lvwHighlights->hide();

    // Tab goes through the moments top down, then across to the scoreboard.
    setTabOrder(cboEventsPlayer, spnEventsLead);
    setTabOrder(spnEventsLead, cmdWatchFromHere);
    setTabOrder(cmdWatchFromHere, cmdCutDemo);
    setTabOrder(cmdCutDemo, picEventsTimeline);
    setTabOrder(picEventsTimeline, lvwHighlights);
    setTabOrder(lvwHighlights, lvwEvents);
    setTabOrder(lvwEvents, lvwScoreboard);
}

void DemoEventsPanel::setTexts(const HeldTexts& texts)
{
    texts_ = texts;
    const ObjectiveWords objectives{{texts.itmDynamitePlanted, texts.itmDynamiteDefused,
                                     texts.itmConstructed, texts.itmDamaged, texts.itmDestroyed,
                                     texts.itmObjectiveTaken, texts.itmObjectiveReturned,
                                     texts.itmObjectiveSecured, texts.itmCaptured},
                                    texts.itmAxis,
                                    texts.itmAllies};
    model_->setWords({{texts.itmClock, texts.itmKiller, texts.itmWeapon, texts.itmVictim},
                      texts.itmWorld,
                      texts.itmChat,
                      texts.itmTeamChat,
                      objectives});
    highlights_->setWords({texts.itmTripleKill, texts.itmQuadrupleKill, texts.itmMultiKill,
                           texts.itmSpree, objectives});
    scoreboard_->setWords({{texts.itmName, texts.itmTeam, texts.itmKills, texts.itmDeaths,
                            texts.itmTeamKills, texts.itmSuicides, texts.itmBestSpree},
                           texts.itmAxis,
                           texts.itmAllies,
                           texts.itmSpectators});
    lblEventsLead->setText(texts.itmLead);
    lblHighlights->setText(texts.itmHighlights);
    cmdWatchFromHere->setText(texts.actWatchFromHere);
    mnuWatchFromHere->setText(texts.actWatchFromHere);
    setWatchTexts();
    mnuCutDemo->setText(texts.actCutDemo);
    cmdCutDemo->setText(cutting_ ? texts.itmCutting : texts.actCutDemo);
    if (cboEventsPlayer->count() > 0)
        cboEventsPlayer->setItemText(0, texts.itmAllPlayers);
}

qint64 DemoEventsPanel::leadMs() const
{
    return qint64(spnEventsLead->value()) * 1000;
}

void DemoEventsPanel::showDemo(const QString& filePath)
{
    filePath_ = filePath;
    readIfNeeded();
}

void DemoEventsPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    readIfNeeded();
}

void DemoEventsPanel::readIfNeeded()
{
    // A hidden panel reads nothing: the window at its start size shows no events.
    if (!isVisible())
        return;
    const QByteArray path = platform::encodeSystemText(filePath_);
    const std::optional<library::FileStamp> stamp = library::fileStampOf(path);
    if (filePath_ == readPath_ && stamp == readStamp_)
        return;
    readPath_ = filePath_;
    readStamp_ = stamp;
    model_->setEvents(nullptr);
    highlights_->setEvents(nullptr);
    scoreboard_->setEvents(nullptr);
    fillHighlights();
    cboEventsPlayer->clear();
    picEventsTimeline->setMarks({});
    picEventsTimeline->setBands({});
    picEventsTimeline->clearRange();
    picEventsTimeline->setTickText({});
    picEventsTimeline->setSpan(0, 0);
    if (filePath_.isEmpty()) {
        loader_.cancel();
        showStatus({});
        return;
    }
    showStatus(texts_.itmReading);
    loader_.read(path);
}

void DemoEventsPanel::eventsRead(const QByteArray& /*path*/, const store::SharedEvents& events)
{
    model_->setEvents(events);
    highlights_->setEvents(events);
    scoreboard_->setEvents(events.get());
    picEventsTimeline->setSpan(events->firstServerTime, events->lastServerTime);
    picEventsTimeline->setTickText(
        [events](qint64 serverTime) { return clockTextAt(*events, serverTime); });
    fillPlayers();
    fillHighlights();
    updateMarks();
    showStatus(statusOf(*events));
}

// Never a silent empty list: what the reading found, and where it stopped short.
QString DemoEventsPanel::statusOf(const demo::DemoEvents& events) const
{
    const QString readFor = demo::lengthText(events.lastServerTime - events.firstServerTime);
    switch (events.error) {
    case demo::DemoEventsError::NotARecording:
        return texts_.errRecordingUnreadable;
    case demo::DemoEventsError::Damaged:
        return texts_.errRecordingDamaged.arg(readFor);
    default:
        break;
    }
    QStringList lines;
    const bool anyKill = std::any_of(events.events.begin(), events.events.end(), demo::isKill);
    if (events.events.isEmpty())
        lines.append(texts_.itmNoEvents);
    else if (!anyKill)
        lines.append(texts_.itmNoKills);
    if (events.cutOff)
        lines.append(texts_.itmRecordingCutOff.arg(readFor));
    return lines.join('\n');
}

void DemoEventsPanel::fillPlayers()
{
    const demo::DemoEvents* events = model_->events();
    cboEventsPlayer->clear();
    cboEventsPlayer->addItem(texts_.itmAllPlayers, -1);
    // The recording player first: their own moments are those most often looked for.
    QList<demo::PlayerTally> players = events->players;
    std::stable_sort(players.begin(), players.end(), [&](const auto& a, const auto& b) {
        return a.clientNumber == events->recordingClient &&
               b.clientNumber != events->recordingClient;
    });
    for (const demo::PlayerTally& player : std::as_const(players)) {
        cboEventsPlayer->addItem(QStringLiteral("%1 (%2/%3)")
                                     .arg(demo::colourless(player.name))
                                     .arg(player.kills)
                                     .arg(player.deaths),
                                 player.clientNumber);
    }
}

void DemoEventsPanel::playerChosen()
{
    model_->setPlayer(cboEventsPlayer->currentData().toInt());
    updateMarks();
}

// As if chosen in the list of players.
void DemoEventsPanel::choosePlayer(int clientNumber)
{
    const int item = cboEventsPlayer->findData(clientNumber);
    if (item < 0)
        return;
    cboEventsPlayer->setCurrentIndex(item);
    playerChosen();
}

// At most a few lines high, and gone with its caption when the recording has none.
void DemoEventsPanel::fillHighlights()
{
    constexpr int ShownLines = 3;
    const int count = highlights_->rowCount();
    lblHighlights->setVisible(count > 0);
    lvwHighlights->setVisible(count > 0);
    if (count > 0) {
        lvwHighlights->setFixedHeight(std::min(count, ShownLines) *
                                          lvwHighlights->sizeHintForRow(0) +
                                      2 * lvwHighlights->frameWidth());
    }
    QList<EventTimeline::Band> bands;
    for (int row = 0; row < count; ++row) {
        const demo::Highlight& highlight = highlights_->highlightAt(row);
        bands.append({highlight.startServerTime, highlight.endServerTime, HighlightColour});
    }
    picEventsTimeline->setBands(std::move(bands));
}

// Selects the highlight's events in the list, its first the current one, and hands its start
// to the time code.
void DemoEventsPanel::highlightChosen(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const demo::Highlight& highlight = highlights_->highlightAt(index.row());
    if (model_->player() >= 0 && model_->player() != highlight.player)
        choosePlayer(-1);
    QItemSelection selection;
    for (const int position : highlight.events) {
        const int row = model_->rowOf(position);
        selection.select(model_->index(row, 0),
                         model_->index(row, DemoEventsModel::ColumnCount - 1));
    }
    const QModelIndex first = model_->index(model_->rowOf(highlight.events.first()), 0);
    QItemSelectionModel* selected = lvwEvents->selectionModel();
    selected->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selected->select(selection, QItemSelectionModel::ClearAndSelect);
    lvwEvents->scrollTo(first);
    emit timeCodeChosen(std::max<qint64>(0, highlight.startServerTime - leadMs()));
}

void DemoEventsPanel::updateMarks()
{
    const demo::DemoEvents* events = model_->events();
    if (!events)
        return;
    // The moments of the chosen player, else of the one who recorded, stand out.
    const int focus = model_->player() >= 0 ? model_->player() : events->recordingClient;
    QList<EventTimeline::Mark> marks;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const demo::DemoEvent& event = model_->eventAt(row);
        const bool announcement = event.kind == demo::DemoEventKind::Announcement;
        if (!isKill(event) && !announcement)
            continue;
        QStringList cells;
        for (int column = 0; column < DemoEventsModel::ColumnCount; ++column)
            cells.append(model_->index(row, column).data().toString());
        cells.removeAll(QString());
        EventTimeline::Mark mark{event.serverTime, OtherKillColour, row, false, cells.join(u' ')};
        if (announcement)
            mark.colour = AnnouncementColour;
        else if (event.kind == demo::DemoEventKind::TeamKill)
            mark.colour = TeamKillColour;
        else if (event.killer == focus && focus >= 0 && event.victim != focus)
            mark.colour = OwnKillColour;
        else if (event.victim == focus && focus >= 0)
            mark.colour = OwnDeathColour;
        mark.tall = mark.colour != OtherKillColour;
        marks.append(mark);
    }
    picEventsTimeline->setMarks(std::move(marks));
}

void DemoEventsPanel::eventPicked(int row)
{
    const QModelIndex index = model_->index(row, 0);
    lvwEvents->setCurrentIndex(index);
    lvwEvents->scrollTo(index);
}

const demo::DemoEvent* DemoEventsPanel::currentEvent() const
{
    const QModelIndex index = lvwEvents->currentIndex();
    return index.isValid() ? &model_->eventAt(index.row()) : nullptr;
}

void DemoEventsPanel::currentEventChanged()
{
    const demo::DemoEvent* event = currentEvent();
    cmdWatchFromHere->setEnabled(event != nullptr);
    mnuWatchFromHere->setEnabled(event != nullptr);
    picEventsTimeline->setCurrent(event ? event->serverTime : -1, lvwEvents->currentIndex().row());
}

void DemoEventsPanel::eventActivated()
{
    if (const demo::DemoEvent* event = currentEvent())
        emit timeCodeChosen(std::max<qint64>(0, event->serverTime - leadMs()));
}

void DemoEventsPanel::watchFromHere()
{
    // Enter on a highlight watches it, whatever event was chosen since.
    if (lvwHighlights->hasFocus())
        highlightChosen(lvwHighlights->currentIndex());
    if (const demo::DemoEvent* event = currentEvent()) {
        emit watchRequested(watchRequest(game::WatchRequest::Kind::FromHere,
                                         {{event->serverTime, event->serverTime}}));
    }
}

void DemoEventsPanel::showStatus(const QString& text)
{
    lblEventsStatus->setText(text);
    lblEventsStatus->setVisible(!text.isEmpty());
}

} // namespace krellix
