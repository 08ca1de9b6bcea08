// The panel's timeline: the marks of the events listed and their legend.

#include "app/events/demoeventspanel.h"

#include "app/events/demoeventsmodel.h"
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
    for (int row = 0; row < model_->rowCount(); ++row) {
        const demo::DemoEvent& event = model_->eventAt(row);
        std::optional<EventTimeline::Mark> mark =
            timelineMark(event, teams.value(event.killer), focus);
        if (!mark)
            continue;
        QStringList cells;
        for (int column = 0; column < DemoEventsModel::ColumnCount; ++column)
            cells.append(model_->index(row, column).data().toString());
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

} // namespace krellix
