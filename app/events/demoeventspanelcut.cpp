#include "app/events/demoeventspanel.h"

#include "app/events/demoeventsmodel.h"
#include "app/events/eventkindproxy.h"
#include "app/events/eventlist.h"
#include "app/events/eventtimeline.h"
#include "core/demo/detailstexts.h"
#include "core/dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QListView>
#include <QPushButton>

#include <algorithm>

namespace krellix {

namespace {

// How long a cut of chosen events runs on after the last: the victim falls, the killer turns.
constexpr qint64 CutTailMs = 2000;

qint64 downToSecond(qint64 ms)
{
    return ms / 1000 * 1000;
}

qint64 upToSecond(qint64 ms)
{
    return (ms + 999) / 1000 * 1000;
}

} // namespace

void DemoEventsPanel::createCutControls()
{
    cmdCutDemo = new QPushButton(this);
    cmdCutDemo->setObjectName(QStringLiteral("cmdCutDemo"));
    cmdCutDemo->setAutoDefault(false);
    mnuCutDemo = new QAction(this);
    mnuCutDemo->setObjectName(QStringLiteral("mnuCutDemo"));
    for (QWidget* view : {static_cast<QWidget*>(picEventsTimeline),
                          static_cast<QWidget*>(lvwHighlights), static_cast<QWidget*>(lvwEvents)})
        view->addAction(mnuCutDemo);
    updateCutCommand();

    connect(cmdCutDemo, &QPushButton::clicked, this, &DemoEventsPanel::cutChosen);
    connect(mnuCutDemo, &QAction::triggered, this, &DemoEventsPanel::cutChosen);
    // Events chosen in the list take the place of a dragged stretch.
    connect(lvwEvents->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (lvwEvents->selectionModel()->hasSelection())
            picEventsTimeline->clearRange();
        updateCutCommand();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, &DemoEventsPanel::updateCutCommand);
    connect(picEventsTimeline, &EventTimeline::rangeChanged, this,
            &DemoEventsPanel::updateCutCommand);
}

void DemoEventsPanel::setCutting(bool cutting)
{
    cutting_ = cutting;
    cmdCutDemo->setText(cutting ? texts_.itmCutting : texts_.actCutDemo);
    updateCutCommand();
}

// The stretch dragged on the timeline; else the chosen events (a highlight chooses its own),
// from the lead before the first to a little after the last.
std::optional<std::pair<qint64, qint64>> DemoEventsPanel::proposedCut() const
{
    const demo::DemoEvents* events = model_->events();
    if (!events || !events->known())
        return std::nullopt;
    const EventTimeline::Range range = picEventsTimeline->range();
    if (!range.isEmpty())
        return std::pair(range.from, range.to);
    const QModelIndexList rows = lvwEvents->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    const auto [first, last] =
        std::minmax_element(rows.begin(), rows.end(), [this](const auto& a, const auto& b) {
            return listed_->eventAt(a.row()).serverTime < listed_->eventAt(b.row()).serverTime;
        });
    return std::pair(listed_->eventAt(first->row()).serverTime - leadMs(),
                     listed_->eventAt(last->row()).serverTime + CutTailMs);
}

void DemoEventsPanel::updateCutCommand()
{
    const bool possible = !cutting_ && proposedCut().has_value();
    cmdCutDemo->setEnabled(possible);
    mnuCutDemo->setEnabled(possible);
}

// The stretch is shown in whole seconds of the demo, as its events' times and the cut's name
// are: widened to them, so that nothing chosen falls outside.
void DemoEventsPanel::cutChosen()
{
    const std::optional<std::pair<qint64, qint64>> proposed = proposedCut();
    if (cutting_ || !proposed)
        return;
    const demo::DemoEvents& events = *model_->events();
    const qint64 start = events.firstServerTime;
    const qint64 lengthMs = demo::demoLengthMs(events.lastServerTime - start);
    TimeRangeRequest request;
    request.title = productTitle(texts_.itmCutTitle);
    request.prompt =
        texts_.itmCutPrompt.arg(QFileInfo(filePath_).fileName(), demo::lengthText(lengthMs));
    request.fromLabel = texts_.itmCutFrom;
    request.toLabel = texts_.itmCutTo;
    request.fromMs = std::clamp<qint64>(downToSecond(proposed->first - start), 0, lengthMs);
    request.toMs = std::clamp<qint64>(upToSecond(proposed->second - start), 0, lengthMs);
    request.lengthMs = lengthMs;
    request.fromAfterTo = texts_.itmCutFromAfterTo;
    request.pastTheEnd = texts_.itmCutPastEnd;
    request.note = [this, &events, start](qint64 ms) {
        return texts_.itmCutClock.arg(clockTextAt(events, start + ms));
    };
    // Events on the last snapshot, watched without a lead, still leave a second to cut.
    request.fromMs = std::min(request.fromMs, std::max<qint64>(0, request.toMs - 1000));
    const std::optional<cut::TimeRange> chosen = dialogs_.chooseTimeRange(request);
    if (!chosen)
        return;
    emit cutRequested(
        cut::CutOrder{.demoPath = filePath_, .demoStart = qint32(start), .range = *chosen});
}

} // namespace krellix
