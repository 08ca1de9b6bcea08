/*
 * Shows one recording's events as a list, highlights, a scoreboard and a timeline, and turns a
 * chosen moment into a time code or a request to watch. showDemo and showEvent both lead to
 * readIfNeeded, which empties the views and starts the loader; eventsRead then fills them from the
 * result. The events list shows model_ through listed_, so a position in the recording must be
 * turned into a row by listed_ before it is used in the list. The current row, if it is also
 * selected, is the chosen moment that the buttons and the timeline follow. Words arrive through
 * setTexts and are kept for texts built later.
 */
#include "app/events/demoeventspanel.h"

#include "app/events/demoeventsmodel.h"
#include "app/events/eventkindfilter.h"
#include "app/events/eventkindproxy.h"
#include "app/events/eventlist.h"
#include "app/events/eventtimeline.h"
#include "app/events/fittedcolumns.h"
#include "app/events/highlightsmodel.h"
#include "app/events/scoreboardmodel.h"
#include "app/events/scoreboardview.h"
#include "app/events/teams.h"
#include "app/events/timelinecolours.h"
#include "app/events/timelinelegend.h"
#include "core/demo/colourcodes.h"
#include "core/demo/detailstexts.h"
#include "core/platform/systemtext.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace krellix {

namespace {

const QString LeadKey = QStringLiteral("Events/leadSeconds");
const QString SplitKey = QStringLiteral("Events/listAndScoreboard");
constexpr int DefaultLeadSeconds = 5;
constexpr int LongestLeadSeconds = 120;

} // namespace

// The controls and models come before the loader's signal is connected, because eventsRead fills
// them without checking that they exist.
DemoEventsPanel::DemoEventsPanel(const QString& settingsPath, store::DemoEventsLoader& loader,
                                 Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), settingsPath_(settingsPath), dialogs_(dialogs), loader_(loader)
{
    setObjectName(QStringLiteral("pnlDemoEvents"));
    createControls();
    connect(&loader_, &store::DemoEventsLoader::eventsRead, this, &DemoEventsPanel::eventsRead);
}

DemoEventsPanel::~DemoEventsPanel() = default;

// The order matters: createLists reads the kinds from pnlEventKinds and recolours the labels, the
// timeline and the legend, so these come first. layOut places the controls made before it, and
// fillPlayers needs model_.
void DemoEventsPanel::createControls()
{
    lblEventsStatus = new QLabel(this);
    lblEventsStatus->setObjectName(QStringLiteral("lblEventsStatus"));
    lblEventsStatus->setWordWrap(true);
    lblEventsPlayer = new QLabel(this);
    lblEventsPlayer->setObjectName(QStringLiteral("lblEventsPlayer"));
    cboEventsPlayer = new QComboBox(this);
    cboEventsPlayer->setObjectName(QStringLiteral("cboEventsPlayer"));
    cboEventsPlayer->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pnlEventKinds = new EventKindFilter(settingsPath_, this);
    lblEventsPlayer->setBuddy(cboEventsPlayer);
    lblEventsLead = new QLabel(this);
    lblEventsLead->setObjectName(QStringLiteral("lblEventsLead"));
    spnEventsLead = new QSpinBox(this);
    spnEventsLead->setObjectName(QStringLiteral("spnEventsLead"));
    // The range is set before the remembered value, so a stored lead beyond it is held to the
    // limit: 500 becomes 120. Set the other way round, the box's default range would cut the value
    // first.
    spnEventsLead->setRange(0, LongestLeadSeconds);
    spnEventsLead->setSuffix(QStringLiteral(" s"));
    // Restored before valueChanged is connected, so opening the panel does not write the setting
    // back.
    spnEventsLead->setValue(
        QSettings(settingsPath_, QSettings::IniFormat).value(LeadKey, DefaultLeadSeconds).toInt());
    lblEventsLead->setBuddy(spnEventsLead);
    cmdWatchFromHere = new QPushButton(this);
    cmdWatchFromHere->setObjectName(QStringLiteral("cmdWatchFromHere"));
    cmdWatchFromHere->setEnabled(false);
    // In a dialog, an auto-default button would take Enter for itself, wherever the focus is.
    cmdWatchFromHere->setAutoDefault(false);
    picEventsTimeline = new EventTimeline(this);
    picEventsTimeline->setObjectName(QStringLiteral("picEventsTimeline"));
    // With this policy the context menu is made of the widget's own actions, so adding an action
    // to the view is enough to put it in the menu.
    picEventsTimeline->setContextMenuPolicy(Qt::ActionsContextMenu);
    picEventsLegend = new TimelineLegend(this);
    picEventsLegend->setObjectName(QStringLiteral("picEventsLegend"));
    createLists();

    // Enter in the timeline or either list watches, never in the lead's box or the scoreboard.
    mnuWatchFromHere = new QAction(this);
    mnuWatchFromHere->setObjectName(QStringLiteral("mnuWatchFromHere"));
    // Qt tells the main Return key from the keypad's Enter, so both are named.
    mnuWatchFromHere->setShortcuts({Qt::Key_Return, Qt::Key_Enter});
    mnuWatchFromHere->setShortcutContext(Qt::WidgetShortcut);
    for (QWidget* view : {static_cast<QWidget*>(picEventsTimeline),
                          static_cast<QWidget*>(lvwHighlights), static_cast<QWidget*>(lvwEvents)})
        view->addAction(mnuWatchFromHere);
    createWatchControls();
    createCutControls();
    layOut();
    fillPlayers();

    // activated comes only from the user's own choice. Refilling the chooser or setting its index
    // in code does not filter the list, which is why choosePlayer calls playerChosen itself.
    connect(cboEventsPlayer, &QComboBox::activated, this, &DemoEventsPanel::playerChosen);
    connect(pnlEventKinds, &EventKindFilter::kindsChanged, this, &DemoEventsPanel::kindsChosen);
    connect(spnEventsLead, &QSpinBox::valueChanged, this, [this](int seconds) {
        QSettings(settingsPath_, QSettings::IniFormat).setValue(LeadKey, seconds);
    });
    connect(cmdWatchFromHere, &QPushButton::clicked, this, &DemoEventsPanel::watchFromHere);
    connect(mnuWatchFromHere, &QAction::triggered, this, &DemoEventsPanel::watchFromHere);
    connect(lvwEvents, &QTreeView::doubleClicked, this, &DemoEventsPanel::eventActivated);
    // The current row alone is where the focus is (Tab into the list makes the first one so);
    // a moment is chosen once that row is selected too.
    connect(lvwEvents->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DemoEventsPanel::chosenEventChanged);
    connect(lvwEvents->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DemoEventsPanel::chosenEventChanged);
    // A reset clears the selection without any signal from the selection model, so the buttons and
    // the timeline would otherwise keep pointing at an event that is gone.
    connect(model_, &QAbstractItemModel::modelReset, this, &DemoEventsPanel::chosenEventChanged);
    connect(picEventsTimeline, &EventTimeline::markPicked, this, &DemoEventsPanel::eventPicked);
    // Chosen by the keys that move the selection, not by Tab, which only makes one current.
    connect(lvwHighlights->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& index) {
                // Qt updates the selection before it reports the new current row, so a row moved
                // to by the arrow keys already counts as selected here.
                if (lvwHighlights->selectionModel()->isSelected(index))
                    highlightChosen(index);
            });
    // Clicked again after other events were chosen, it is chosen again.
    connect(lvwHighlights, &QListView::clicked, this, &DemoEventsPanel::highlightChosen);
    // Both signals take the same argument, so one handler serves the mouse and the keyboard.
    for (const auto signal : {&QTreeView::clicked, &QTreeView::activated}) {
        connect(lvwScoreboard, signal, this, [this](const QModelIndex& index) {
            // A team's line chooses nobody.
            if (const QVariant client = index.data(ScoreboardModel::ClientNumberRole);
                client.isValid())
                choosePlayer(client.toInt());
        });
    }
}

void DemoEventsPanel::createLists()
{
    // The proxy reads its rows from model_, so model_ is made first. model_ narrows by player and
    // listed_ then by kind, and a row must pass both to be seen.
    model_ = new DemoEventsModel(this);
    listed_ = new EventKindProxy(*model_, this);
    // The filter already has its kinds by now; taking them over here makes the list agree with the
    // boxes from the start.
    listed_->setKinds(pnlEventKinds->kinds());
    highlights_ = new HighlightsModel(this);
    scoreboard_ = new ScoreboardModel(this);

    lblHighlights = new QLabel(this);
    lblHighlights->setObjectName(QStringLiteral("lblHighlights"));
    lvwHighlights = new QListView(this);
    lvwHighlights->setObjectName(QStringLiteral("lvwHighlights"));
    lvwHighlights->setModel(highlights_);
    // sizeHighlights measures row 0 and multiplies, which holds only while the lines are equally
    // high.
    lvwHighlights->setUniformItemSizes(true);
    lvwHighlights->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwHighlights->setContextMenuPolicy(Qt::ActionsContextMenu);
    lblHighlights->setBuddy(lvwHighlights);
    // The sideways scroll bar comes and goes with the pane's width and takes height from the
    // lines, so the list is measured again each time its range changes.
    connect(lvwHighlights->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &DemoEventsPanel::sizeHighlights);

    lvwEvents = new EventList(this);
    lvwEvents->setObjectName(QStringLiteral("lvwEvents"));
    lvwEvents->setModel(listed_);
    lvwEvents->setRootIsDecorated(false);
    lvwEvents->setUniformRowHeights(true);
    lvwEvents->setAlternatingRowColors(true);
    lvwEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Shift and Ctrl choose several events, for a cut of them all.
    lvwEvents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitColumnsToWidth(*lvwEvents, {DemoEventsModel::KillerColumn, DemoEventsModel::VictimColumn});
    lvwEvents->setContextMenuPolicy(Qt::ActionsContextMenu);

    lvwScoreboard = new ScoreboardView(this);
    lvwScoreboard->setObjectName(QStringLiteral("lvwScoreboard"));
    lvwScoreboard->setModel(scoreboard_);
    lvwScoreboard->setUniformRowHeights(true);
    lvwScoreboard->setAlternatingRowColors(true);
    lvwScoreboard->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwScoreboard->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The figures stay whole in a narrow pane; the names elide.
    fitColumnsToWidth(*lvwScoreboard, {ScoreboardModel::NameColumn});
    // The best players on top, as a scoreboard reads.
    lvwScoreboard->sortByColumn(ScoreboardModel::KillsColumn, Qt::DescendingOrder);
    // Switching sorting on sorts at once by the header's current column, so the column and
    // direction are chosen just before.
    lvwScoreboard->setSortingEnabled(true);

    // On the window's black: light words for the captions, the states and the time axis; the
    // views and buttons keep their own colours.
    for (QWidget* onBlack : std::initializer_list<QWidget*>{
             lblEventsStatus, lblEventsPlayer, lblEventsLead, lblHighlights, picEventsTimeline,
             picEventsLegend, pnlEventKinds}) {
        // Each control gets a copy of its own palette with one colour changed, so its other
        // colours stay as they were.
        QPalette colours = onBlack->palette();
        colours.setColor(QPalette::WindowText, Qt::white);
        onBlack->setPalette(colours);
    }
}

// The events beside the scoreboard, a splitter between them that is remembered; each pane
// keeps its figures whole and elides the names. The highlights above the events, the timeline
// above both.
void DemoEventsPanel::layOut()
{
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(lblEventsPlayer);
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
    // The events list alone stretches; the highlights above it keep to the heights sizeHighlights
    // allows.
    events->addWidget(lvwEvents, 1);
    splEvents = new QSplitter(Qt::Horizontal, this);
    splEvents->setObjectName(QStringLiteral("splEvents"));
    // Neither pane can be dragged shut, which would leave no visible trace of it.
    splEvents->setChildrenCollapsible(false);
    splEvents->addWidget(eventsSide);
    splEvents->addWidget(lvwScoreboard);
    // Until the user drags the splitter, the scoreboard takes three fifths: its names and figures
    // need more room than the kills' names.
    splEvents->setSizes({2000, 3000});
    // Comes after the starting sizes, because with nothing stored the restore fails and leaves
    // those sizes in place.
    splEvents->restoreState(
        QSettings(settingsPath_, QSettings::IniFormat).value(SplitKey).toByteArray());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addLayout(controls);
    layout->addWidget(picEventsTimeline);
    // The legend beside the kinds shown: what the marks mean, and which are marked.
    auto* legendRow = new QHBoxLayout;
    legendRow->addWidget(picEventsLegend, 1);
    legendRow->addWidget(pnlEventKinds);
    layout->addLayout(legendRow);
    layout->addWidget(lblEventsStatus);
    layout->addWidget(splEvents, 1);
    // Hidden until there is something to say or list; showStatus and fillHighlights bring them
    // back.
    lblEventsStatus->hide();
    lblHighlights->hide();
    lvwHighlights->hide();

    // Tab goes through the moments top down, then across to the scoreboard.
    QWidget* beforeLead = cboEventsPlayer;
    // exchange hands over the previous control and remembers this one for the next turn. With two
    // boxes A and B the calls link chooser to A and A to B, and B is left to lead on to the lead's
    // box. Without boxes the chooser itself leads on.
    for (QCheckBox* kind : pnlEventKinds->findChildren<QCheckBox*>())
        setTabOrder(std::exchange(beforeLead, kind), kind);
    setTabOrder(beforeLead, spnEventsLead);
    setTabOrder(spnEventsLead, cmdWatchFromHere);
    setTabOrder(cmdWatchFromHere, cmdCutDemo);
    setTabOrder(cmdCutDemo, picEventsTimeline);
    setTabOrder(picEventsTimeline, lvwHighlights);
    setTabOrder(lvwHighlights, lvwEvents);
    setTabOrder(lvwEvents, lvwScoreboard);
}

// May run again when the language changes, so it replaces words in place and leaves the recording
// and the player's choice alone.
void DemoEventsPanel::setTexts(const HeldTexts& texts)
{
    // Kept because the status lines and the first entry of the chooser are written later, when a
    // recording is read.
    texts_ = texts;
    const ObjectiveWords objectives{{texts.itmDynamitePlanted, texts.itmDynamiteDefused,
                                     texts.itmConstructed, texts.itmDamaged, texts.itmDestroyed,
                                     texts.itmObjectiveTaken, texts.itmObjectiveReturned,
                                     texts.itmObjectiveSecured, texts.itmCaptured},
                                    texts.itmAxis,
                                    texts.itmAllies};
    const TeamWords teams = TeamWords::of(texts);
    model_->setWords({{texts.itmClock, texts.itmKiller, texts.itmWeapon, texts.itmVictim},
                      texts.itmWorld,
                      texts.itmChat,
                      texts.itmTeamChat,
                      objectives,
                      teams,
                      texts.itmRecorder,
                      texts.itmTeamKill,
                      texts.itmTeamKillMark,
                      texts.itmHeadshot,
                      texts.itmHeadshotMark});
    highlights_->setWords({texts.itmTripleKill, texts.itmQuadrupleKill, texts.itmMultiKill,
                           texts.itmSpree, objectives, teams, texts.itmRecorder});
    scoreboard_->setWords({{texts.itmName, texts.itmKills, texts.itmDeaths, texts.itmTeamKills,
                            texts.itmSuicides, texts.itmBestSpree},
                           teams,
                           texts.itmRecorder,
                           texts.itmRoundWon,
                           texts.itmTeamScore});
    // fillPlayers names the players with these words, the same ones the models were given.
    teams_ = teams;
    pnlEventKinds->setTexts(texts.itmKills, texts.itmTeamKills, texts.itmChatLines,
                            texts.itmAnnouncements, texts.itmEventKindHelp);
    lblEventsPlayer->setText(texts.itmPlayer);
    lblEventsLead->setText(texts.itmLead);
    lblHighlights->setText(texts.itmHighlights);
    cmdWatchFromHere->setText(texts.actWatchFromHere);
    mnuWatchFromHere->setText(texts.actWatchFromHere);
    setWatchTexts();
    mnuCutDemo->setText(texts.actCutDemo);
    // A cut under way keeps its own caption on the button, while the menu entry keeps the name of
    // the action.
    cmdCutDemo->setText(cutting_ ? texts.itmCutting : texts.actCutDemo);
    // The first entry is the one for all players, as fillPlayers puts it there; changing only its
    // text keeps the current choice.
    if (cboEventsPlayer->count() > 0)
        cboEventsPlayer->setItemText(0, texts.itmAllPlayers);
    updateMarks();

    // The views take their name from no caption, and the tooltips say nothing a screen reader
    // could read: each control is named and told in plain words.
    const struct
    {
        // The references point at the caller's texts and are used only within this call, so no
        // string is copied.
        QWidget* control;
        const QString& name;
        const QString& description;
    } spoken[] = {
        {cboEventsPlayer, texts.itmPlayer, texts.itmPlayerHelp},
        {spnEventsLead, texts.itmLead, texts.itmLeadHelp},
        {cmdWatchFromHere, texts.actWatchFromHere, texts.itmWatchHelp},
        {cmdCutDemo, texts.actCutDemo, texts.itmCutHelp},
        {picEventsTimeline, texts.itmTimeline, texts.itmTimelineHelp},
        {lvwHighlights, texts.itmHighlights, texts.itmHighlightsHelp},
        {lvwEvents, texts.itmEvents, texts.itmEventsHelp},
        {lvwScoreboard, texts.itmScoreboard, texts.itmScoreboardHelp},
    };
    for (const auto& [control, name, description] : spoken) {
        control->setAccessibleName(name);
        control->setAccessibleDescription(description);
    }
}

// The lead is stored at each change, but the splitter's state only when this is called; layOut
// reads it back under the same key.
void DemoEventsPanel::saveLayout() const
{
    QSettings(settingsPath_, QSettings::IniFormat).setValue(SplitKey, splEvents->saveState());
}

// Widened before multiplying, as server times are handled in 64 bits here. The default lead of 5 s
// gives 5000.
qint64 DemoEventsPanel::leadMs() const
{
    return qint64(spnEventsLead->value()) * 1000;
}

// The path is kept even while the panel is hidden; showEvent then reads whichever file was named
// last.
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
    // The stamp tells a changed file from the same one. Showing the panel again with an unchanged
    // file keeps the events and the selection, while a file rewritten under the same name is read
    // anew.
    const std::optional<library::FileStamp> stamp = library::fileStampOf(path);
    if (filePath_ == readPath_ && stamp == readStamp_)
        return;
    // Noted before the reading ends, so hiding and showing the panel meanwhile does not start it a
    // second time. A file that could not be read is likewise not tried again until its path or
    // stamp changes.
    readPath_ = filePath_;
    readStamp_ = stamp;
    // All views are emptied before the loader starts, so the former recording's events never stand
    // beside the new file's name. The model's reset also disables watching, through
    // chosenEventChanged.
    model_->setEvents(nullptr);
    highlights_->setEvents(nullptr);
    scoreboard_->setEvents(nullptr);
    fillHighlights();
    fillPlayers();
    picEventsTimeline->setMarks({});
    picEventsTimeline->setBands({});
    picEventsTimeline->clearRange();
    picEventsLegend->setEntries({});
    picEventsTimeline->setClock({});
    picEventsTimeline->setSpan(0, 0);
    if (filePath_.isEmpty()) {
        // With no file named, a reading still under way has nobody waiting for it.
        loader_.cancel();
        showStatus({});
        return;
    }
    showStatus(texts_.itmReading);
    loader_.read(path);
}

// The events must not be null, as they are dereferenced throughout. The models come first:
// fillPlayers takes its players from model_ and fillHighlights its rows from highlights_.
void DemoEventsPanel::eventsRead(const QByteArray& /*path*/, const store::SharedEvents& events)
{
    model_->setEvents(events);
    highlights_->setEvents(events);
    scoreboard_->setEvents(events.get());
    picEventsTimeline->setSpan(events->firstServerTime, events->lastServerTime);
    picEventsTimeline->setClock(MatchClock::of(*events));
    fillPlayers();
    fillHighlights();
    updateMarks();
    showStatus(statusOf(*events));
}

// Never a silent empty list: what the reading found, and where it stopped short.
QString DemoEventsPanel::statusOf(const demo::DemoEvents& events) const
{
    // Widened before subtracting, so the difference is worked out in 64 bits.
    const QString readFor =
        demo::demoLengthText(qint64(events.lastServerTime) - events.firstServerTime);
    // A reading error replaces the other lines: an unreadable file gets its message alone, and a
    // damaged one also tells how much was read.
    switch (events.error) {
    case demo::DemoEventsError::NotARecording:
        return texts_.errRecordingUnreadable;
    case demo::DemoEventsError::Damaged:
        return texts_.errRecordingDamaged.arg(readFor);
    default:
        break;
    }
    // Two lines can come together: a recording that was cut off before any event says both.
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

// Never an empty choice: without a demo read (a folder selected, the reading under way) the
// chooser says all players and waits, disabled.
void DemoEventsPanel::fillPlayers()
{
    const demo::DemoEvents* events = model_->events();
    cboEventsPlayer->clear();
    // -1 is the value setPlayer takes for every event. Refilling leaves this entry current, which
    // agrees with the model because setEvents has just dropped its player too.
    cboEventsPlayer->addItem(texts_.itmAllPlayers, -1);
    cboEventsPlayer->setEnabled(events != nullptr);
    if (!events)
        return;
    // The recording player first: their own moments are those most often looked for.
    QList<demo::PlayerTally> players = events->players;
    // The comparison only ever puts the recording client before another; the rest count as equal,
    // and the stable sort keeps their order. Clients 4, 7, 2 with 7 recording become 7, 4, 2.
    std::stable_sort(players.begin(), players.end(), [&](const auto& a, const auto& b) {
        return a.clientNumber == events->recordingClient &&
               b.clientNumber != events->recordingClient;
    });
    const QColor background = cboEventsPlayer->palette().color(QPalette::Base);
    for (const demo::PlayerTally& player : std::as_const(players)) {
        const bool recorder = player.clientNumber == events->recordingClient;
        cboEventsPlayer->addItem(recorder ? recorderMark() : QIcon(),
                                 QStringLiteral("%1 (%2/%3)")
                                     .arg(teams_.player(player.name, player.clientNumber))
                                     .arg(player.kills)
                                     .arg(player.deaths),
                                 player.clientNumber);
        // The colour goes on the entry just added, the last one; without a valid team colour the
        // entry keeps the chooser's own.
        if (const QColor colour = teamColour(player.team, background); colour.isValid())
            cboEventsPlayer->setItemData(cboEventsPlayer->count() - 1, colour, Qt::ForegroundRole);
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
    // A number that is not in the chooser changes nothing. -1 finds the first entry and so shows
    // all players again.
    const int item = cboEventsPlayer->findData(clientNumber);
    if (item < 0)
        return;
    cboEventsPlayer->setCurrentIndex(item);
    playerChosen();
}

// Six lines high where the panel has room, down to two where it has not (sizeHighlights), and
// gone with its caption when the recording has none.
void DemoEventsPanel::fillHighlights()
{
    const int count = highlights_->rowCount();
    lblHighlights->setVisible(count > 0);
    lvwHighlights->setVisible(count > 0);
    sizeHighlights();
    QList<EventTimeline::Band> bands;
    // Runs with no rows as well, and the empty list of bands then clears those of the former
    // recording.
    for (int row = 0; row < count; ++row) {
        const demo::Highlight& highlight = highlights_->highlightAt(row);
        bands.append(
            {highlight.startServerTime, highlight.endServerTime, timelinecolour::Highlight});
    }
    picEventsTimeline->setBands(std::move(bands));
}

// The lines shown whole, above the scroll bar that a line too long for the pane brings.
void DemoEventsPanel::sizeHighlights()
{
    constexpr int MostLines = 6;
    constexpr int FewestLines = 2;
    const int count = highlights_->rowCount();
    // Without rows there is no line to measure: Qt gives -1 for the height, and the list is hidden
    // anyway.
    if (count == 0)
        return;
    const QScrollBar* sideways = lvwHighlights->horizontalScrollBar();
    const int line = lvwHighlights->sizeHintForRow(0);
    // The frame counts at top and bottom, the scroll bar only while there is something to scroll.
    const int around = 2 * lvwHighlights->frameWidth() +
                       (sideways->maximum() > 0 ? sideways->sizeHint().height() : 0);
    // With lines of 20 pixels, a frame of 1 and no scroll bar, ten highlights give a height
    // between 2 * 20 + 2 = 42 and 6 * 20 + 2 = 122. A single highlight gives 22 for both.
    lvwHighlights->setMinimumHeight(std::min(count, FewestLines) * line + around);
    lvwHighlights->setMaximumHeight(std::min(count, MostLines) * line + around);
}

// Selects the highlight's events in the list, its first the current one, and hands its start
// to the time code.
void DemoEventsPanel::highlightChosen(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const demo::Highlight& highlight = highlights_->highlightAt(index.row());
    // Another player's filter would hide the highlight's events and leave rowOf without a row for
    // them. The filter stays when it is already on the highlight's own player.
    if (model_->player() >= 0 && model_->player() != highlight.player)
        choosePlayer(-1);
    // Kinds switched off are shown again before any row is looked up, because showing a kind moves
    // the rows below it.
    for (const int position : highlight.events)
        pnlEventKinds->showKindOf(model_->events()->events[position]);
    QItemSelection selection;
    // The events need not be neighbours, so each adds a range of its own across all columns.
    for (const int position : highlight.events) {
        const int row = listed_->rowOf(position);
        selection.select(listed_->index(row, 0),
                         listed_->index(row, DemoEventsModel::ColumnCount - 1));
    }
    const QModelIndex first = listed_->index(listed_->rowOf(highlight.events.first()), 0);
    QItemSelectionModel* selected = lvwEvents->selectionModel();
    // Moves only the current row; the next call then swaps the whole selection at once. By that
    // second signal the first event is both current and selected, so chosenEvent finds it.
    selected->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selected->select(selection, QItemSelectionModel::ClearAndSelect);
    lvwEvents->scrollTo(first);
    // Starts early by the lead but never before zero: with 5 s, a start at 62000 gives 57000 and
    // one at 3000 gives 0.
    emit timeCodeChosen(std::max<qint64>(0, highlight.startServerTime - leadMs()));
}

// The row is one of listed_, the same numbering chosenEventChanged hands to the timeline. Setting
// the view's current index also selects it, so the event becomes the chosen one.
void DemoEventsPanel::eventPicked(int row)
{
    const QModelIndex index = listed_->index(row, 0);
    lvwEvents->setCurrentIndex(index);
    lvwEvents->scrollTo(index);
}

// With several events selected the current one counts. Ctrl can deselect the row that stays
// current, and then no moment is chosen. The pointer leads into the recording held by the model,
// so use it at once and don't store it.
const demo::DemoEvent* DemoEventsPanel::chosenEvent() const
{
    const QModelIndex index = lvwEvents->currentIndex();
    const bool chosen = index.isValid() && lvwEvents->selectionModel()->isSelected(index);
    return chosen ? &listed_->eventAt(index.row()) : nullptr;
}

// Runs for a new current row, a new selection and a model reset alike, so it works everything out
// afresh. -1 tells the timeline that there is no moment or no row.
void DemoEventsPanel::chosenEventChanged()
{
    const demo::DemoEvent* event = chosenEvent();
    cmdWatchFromHere->setEnabled(event != nullptr);
    mnuWatchFromHere->setEnabled(event != nullptr);
    picEventsTimeline->setCurrent(event ? event->serverTime : -1,
                                  event ? lvwEvents->currentIndex().row() : -1);
}

void DemoEventsPanel::eventActivated()
{
    if (const demo::DemoEvent* event = chosenEvent())
        emit timeCodeChosen(std::max<qint64>(0, event->serverTime - leadMs()));
}

// The action's shortcut and menu and the button all end here. highlightChosen changes the
// selection before it returns, so the chosenEvent read next is already the highlight's first
// event.
void DemoEventsPanel::watchFromHere()
{
    // Enter on a highlight watches it, whatever event was chosen since.
    if (lvwHighlights->hasFocus())
        highlightChosen(lvwHighlights->currentIndex());
    if (const demo::DemoEvent* event = chosenEvent()) {
        // Start and end are the same moment, the event's own server time; the lead is not taken
        // off here, unlike in eventActivated.
        emit watchRequested(watchRequest(game::WatchRequest::Kind::FromHere,
                                         {{event->serverTime, event->serverTime}}));
    }
}

// An empty text hides the label, so it takes no room above the lists.
void DemoEventsPanel::showStatus(const QString& text)
{
    lblEventsStatus->setText(text);
    lblEventsStatus->setVisible(!text.isEmpty());
}

} // namespace krellix
