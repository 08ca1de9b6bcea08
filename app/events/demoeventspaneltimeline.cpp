// The panel's timeline: the marks of the events listed, their legend, and the kinds shown.

#include "app/events/demoeventspanel.h"

#include "app/events/demoeventsmodel.h"
#include "app/events/eventkindfilter.h"
#include "app/events/eventkindproxy.h"
#include "app/events/eventlist.h"
#include "app/events/eventtimeline.h"
#include "app/events/highlightsmodel.h"
#include "app/events/timelinelegend.h"
#include "app/events/timelinemarks.h"
#include "core/demo/colourcodes.h"

#include <QHash>

#include <optional>
#include <utility>

namespace krellix {

void DemoEventsPanel::updateMarks()
{
    const demo::DemoEvents* events = model_->events();
    if (!events)
        return;
    // The moments of the chosen player, else of the one who recorded, have marks of their own.
    const int focus = model_->player() >= 0 ? model_->player() : events->recordingClient;
    QHash<int, int> teams;
    QString focusName;
    for (const demo::PlayerTally& player : events->players) {
        teams.insert(player.clientNumber, player.team);
        if (player.clientNumber == focus)
            focusName = demo::colourless(player.name);
    }
    QList<EventTimeline::Mark> marks;
    for (int row = 0; row < listed_->rowCount(); ++row) {
        const demo::DemoEvent& event = listed_->eventAt(row);
        std::optional<EventTimeline::Mark> mark =
            timelineMark(event, teams.value(event.killer), focus);
        if (!mark)
            continue;
        QStringList cells;
        for (int column = 0; column < DemoEventsModel::ColumnCount; ++column)
            cells.append(listed_->index(row, column).data().toString());
        cells.removeAll(QString());
        mark->id = row;
        mark->text = cells.join(u' ');
        marks.append(*mark);
    }
    picEventsLegend->setEntries(timelineLegend(
        marks, highlights_->rowCount() > 0, focusName,
        {texts_.itmAxis, texts_.itmAllies, texts_.itmKills, texts_.itmTeamKills,
         texts_.itmAnnouncements, texts_.itmOwnKills, texts_.itmOwnDeaths, texts_.itmHighlights}));
    picEventsTimeline->setMarks(std::move(marks));
}

// The rows of the kinds hidden go, those of the kinds shown come; the chosen events that stay
// are still chosen. The current event hidden, none is current rather than a neighbour of it.
void DemoEventsPanel::kindsChosen()
{
    const demo::DemoEvent* current = chosenEvent();
    const bool currentHidden = current && !pnlEventKinds->kinds().shows(*current);
    listed_->setKinds(pnlEventKinds->kinds());
    if (currentHidden)
        lvwEvents->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    updateMarks();
    chosenEventChanged();
    updateCutCommand();
}

} // namespace krellix
