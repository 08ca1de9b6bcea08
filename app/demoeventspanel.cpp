/*
 * Lists one demo's kills and chat lines, marks the kills on a timeline, and turns a chosen moment
 * into a server time that its signals hand out. A path set by showDemo is read once the panel is
 * visible and the path or file stamp differs from the last read. The loader's answer fills the
 * model first, and the player list, timeline marks and status are then derived from it. List and
 * timeline share the model's row numbers, so a change of player filter rebuilds the marks. Both
 * meet in the list's current row, which decides what can be watched.
 */
#include "app/demoeventspanel.h"

#include "core/systemtext.h"
#include "toolkit/demoeventsmodel.h"
#include "toolkit/detailstexts.h"
#include "toolkit/eventtimeline.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace krellix {

namespace {

const QString LeadKey = QStringLiteral("Events/leadSeconds");
constexpr int DefaultLeadSeconds = 5;
constexpr int LongestLeadSeconds = 120;

// Green, red, orange and grey, chosen in updateMarks; a mark that stays grey is also drawn short.
const QColor OwnKillColour(0x2e, 0xa0, 0x43);
const QColor OwnDeathColour(0xd0, 0x30, 0x30);
const QColor TeamKillColour(0xe0, 0x90, 0x10);
const QColor OtherKillColour(0x90, 0x90, 0x90);

} // namespace

DemoEventsPanel::DemoEventsPanel(const QString& settingsPath, QWidget* parent)
    : QWidget(parent), settingsPath_(settingsPath)
{
    setObjectName(QStringLiteral("pnlDemoEvents"));
    createControls();
    connect(&loader_, &DemoEventsLoader::eventsRead, this, &DemoEventsPanel::eventsRead);
}

DemoEventsPanel::~DemoEventsPanel() = default;

void DemoEventsPanel::createControls()
{
    // The model comes first: the list takes it below, and the connections at the end need both it
    // and the list's selection model.
    model_ = new DemoEventsModel(this);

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
    // Set after the range, so a stored 500 becomes 120, and before valueChanged is connected, so
    // restoring the lead does not write it back.
    spnEventsLead->setValue(
        QSettings(settingsPath_, QSettings::IniFormat).value(LeadKey, DefaultLeadSeconds).toInt());
    lblEventsLead->setBuddy(spnEventsLead);
    cmdWatchFromHere = new QPushButton(this);
    cmdWatchFromHere->setObjectName(QStringLiteral("cmdWatchFromHere"));
    cmdWatchFromHere->setEnabled(false);
    cmdWatchFromHere->setAutoDefault(false);

    picEventsTimeline = new EventTimeline(this);
    picEventsTimeline->setObjectName(QStringLiteral("picEventsTimeline"));

    lvwEvents = new QTreeView(this);
    lvwEvents->setObjectName(QStringLiteral("lvwEvents"));
    lvwEvents->setModel(model_);
    lvwEvents->setRootIsDecorated(false);
    lvwEvents->setUniformRowHeights(true);
    lvwEvents->setAlternatingRowColors(true);
    lvwEvents->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvwEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwEvents->header()->setStretchLastSection(true);
    lvwEvents->setContextMenuPolicy(Qt::ActionsContextMenu);
    // setTexts and currentEventChanged reach this action as the list's first one, so it must stay
    // ahead of any other action added.
    auto* watchAction = new QAction(lvwEvents);
    watchAction->setObjectName(QStringLiteral("mnuWatchFromHere"));
    lvwEvents->addAction(watchAction);

    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->addWidget(cboEventsPlayer);
    controls->addStretch(1);
    controls->addWidget(lblEventsLead);
    controls->addWidget(spnEventsLead);
    controls->addWidget(cmdWatchFromHere);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addLayout(controls);
    layout->addWidget(picEventsTimeline);
    layout->addWidget(lblEventsStatus);
    layout->addWidget(lvwEvents, 1);
    lblEventsStatus->hide();

    // The activated signal comes from the user's choice alone, so clearing and refilling the box
    // in code does not change the filter.
    connect(cboEventsPlayer, &QComboBox::activated, this, &DemoEventsPanel::playerChosen);
    connect(spnEventsLead, &QSpinBox::valueChanged, this, [this](int seconds) {
        QSettings(settingsPath_, QSettings::IniFormat).setValue(LeadKey, seconds);
    });
    connect(cmdWatchFromHere, &QPushButton::clicked, this, &DemoEventsPanel::watchFromHere);
    connect(watchAction, &QAction::triggered, this, &DemoEventsPanel::watchFromHere);
    connect(lvwEvents, &QTreeView::doubleClicked, this, &DemoEventsPanel::eventActivated);
    connect(lvwEvents->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DemoEventsPanel::currentEventChanged);
    // A model reset drops the current row without a currentRowChanged signal, so the button, the
    // action and the timeline are brought up to date from here.
    connect(model_, &QAbstractItemModel::modelReset, this, &DemoEventsPanel::currentEventChanged);
    connect(picEventsTimeline, &EventTimeline::markPicked, this, &DemoEventsPanel::eventPicked);
}

void DemoEventsPanel::setTexts(const HeldTexts& texts)
{
    // Kept because the status lines and the player list are built later, when a reading starts or
    // ends.
    texts_ = texts;
    model_->setWords({{texts.itmClock, texts.itmKiller, texts.itmWeapon, texts.itmVictim},
                      texts.itmWorld,
                      texts.itmChat,
                      texts.itmTeamChat});
    lblEventsLead->setText(texts.itmLead);
    cmdWatchFromHere->setText(texts.actWatchFromHere);
    lvwEvents->actions().constFirst()->setText(texts.actWatchFromHere);
    if (cboEventsPlayer->count() > 0)
        cboEventsPlayer->setItemText(0, texts.itmAllPlayers);
}

qint64 DemoEventsPanel::leadMs() const
{
    return qint64(spnEventsLead->value()) * 1000;
}

void DemoEventsPanel::showDemo(const QString& filePath)
{
    // Naming the same demo again is not idle: readIfNeeded compares the file's stamp and reads a
    // changed file anew. While hidden, the path just waits for showEvent.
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
    const QByteArray path = encodeSystemText(filePath_);
    const std::optional<FileStamp> stamp = fileStampOf(path);
    if (filePath_ == readPath_ && stamp == readStamp_)
        return;
    // Noted before the reading ends, so showing the panel again meanwhile does not start a second
    // one. A failed reading is likewise not repeated until the path or stamp changes.
    readPath_ = filePath_;
    readStamp_ = stamp;
    // The former demo's rows, players and marks go at once, so none of its moments can be chosen
    // while the new one is read.
    model_->setEvents(nullptr);
    cboEventsPlayer->clear();
    picEventsTimeline->setMarks({});
    picEventsTimeline->setSpan(0, 0);
    if (filePath_.isEmpty()) {
        loader_.cancel();
        showStatus({});
        return;
    }
    showStatus(texts_.itmReading);
    loader_.read(path);
}

void DemoEventsPanel::eventsRead(const QByteArray& /*path*/, const SharedEvents& events)
{
    // Must precede fillPlayers and updateMarks, which take the events from the model and not from
    // this argument.
    model_->setEvents(events);
    picEventsTimeline->setSpan(events->firstServerTime, events->lastServerTime);
    fillPlayers();
    updateMarks();
    showStatus(statusOf(*events));
}

// Never a silent empty list: what the reading found, and where it stopped short.
QString DemoEventsPanel::statusOf(const DemoEvents& events) const
{
    const QString readFor = lengthText(events.lastServerTime - events.firstServerTime);
    // These two errors replace the other status lines. Events found before the damage stay listed,
    // since eventsRead has already given them to the model.
    switch (events.error) {
    case DemoEventsError::NotARecording:
        return texts_.errRecordingUnreadable;
    case DemoEventsError::Damaged:
        return texts_.errRecordingDamaged.arg(readFor);
    default:
        break;
    }
    QStringList lines;
    const bool anyKill = std::any_of(events.events.begin(), events.events.end(), isKill);
    if (events.events.isEmpty())
        lines.append(texts_.itmNoEvents);
    else if (!anyKill)
        lines.append(texts_.itmNoKills);
    // Added to the lines above, not instead of them: a cut-off recording without kills reports
    // both.
    if (events.cutOff)
        lines.append(texts_.itmRecordingCutOff.arg(readFor));
    return lines.join('\n');
}

void DemoEventsPanel::fillPlayers()
{
    const DemoEvents* events = model_->events();
    cboEventsPlayer->clear();
    // The -1 means no single player: playerChosen passes it to the model, and updateMarks then
    // falls back to the recording player.
    cboEventsPlayer->addItem(texts_.itmAllPlayers, -1);
    // The recording player first: their own moments are those most often looked for.
    QList<PlayerTally> players = events->players;
    // Ranks the recording client before the rest and leaves all others equal, so the stable sort
    // keeps their order: clients 4, 7, 2 with 7 recording become 7, 4, 2.
    std::stable_sort(players.begin(), players.end(), [&](const auto& a, const auto& b) {
        return a.clientNumber == events->recordingClient &&
               b.clientNumber != events->recordingClient;
    });
    for (const PlayerTally& player : std::as_const(players)) {
        cboEventsPlayer->addItem(QStringLiteral("%1 (%2/%3)")
                                     .arg(withoutColourCodes(player.name))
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

void DemoEventsPanel::updateMarks()
{
    const DemoEvents* events = model_->events();
    if (!events)
        return;
    // The moments of the chosen player, else of the one who recorded, stand out.
    const int focus = model_->player() >= 0 ? model_->player() : events->recordingClient;
    QList<EventTimeline::Mark> marks;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const DemoEvent& event = model_->eventAt(row);
        if (!isKill(event))
            continue;
        EventTimeline::Mark mark{event.serverTime, OtherKillColour, row, false};
        // The order of tests matters: a team kill stays orange even when the focus player is in
        // it. With focus 3, killer 3 and victim 5 gives green, 5 and 3 red, 3 and 3 red as a
        // death, 5 and 6 grey. A negative focus matches nobody.
        if (event.kind == DemoEventKind::TeamKill)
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
    // Making the row current runs currentEventChanged, which enables watching and moves the
    // timeline's marker; no time code is sent.
    lvwEvents->setCurrentIndex(index);
    lvwEvents->scrollTo(index);
}

const DemoEvent* DemoEventsPanel::currentEvent() const
{
    const QModelIndex index = lvwEvents->currentIndex();
    // Points into the model, so callers use it at once and do not keep it across a change of
    // events or filter.
    return index.isValid() ? &model_->eventAt(index.row()) : nullptr;
}

void DemoEventsPanel::currentEventChanged()
{
    const DemoEvent* event = currentEvent();
    cmdWatchFromHere->setEnabled(event != nullptr);
    lvwEvents->actions().constFirst()->setEnabled(event != nullptr);
    picEventsTimeline->setCurrent(event ? event->serverTime : -1);
}

void DemoEventsPanel::eventActivated()
{
    // Held at zero: with a lead of 5 s, an event at 65000 gives 60000 and one at 3000 gives 0.
    if (const DemoEvent* event = currentEvent())
        emit timeCodeChosen(std::max<qint64>(0, event->serverTime - leadMs()));
}

void DemoEventsPanel::watchFromHere()
{
    const DemoEvent* event = currentEvent();
    if (!event)
        return;
    const qint64 normalSpeedAt = event->serverTime - leadMs();
    // With a first server time of 60000 and a lead of 5 s, an event at 70000 sends 65000, while
    // one at 65000 or earlier leaves nothing to skip and sends -1.
    emit watchFromRequested(normalSpeedAt > model_->events()->firstServerTime ? normalSpeedAt : -1);
}

void DemoEventsPanel::showStatus(const QString& text)
{
    lblEventsStatus->setText(text);
    // Without text the label is hidden, so it takes no room between timeline and list.
    lblEventsStatus->setVisible(!text.isEmpty());
}

} // namespace krellix
