/*
 * Filters the events model by kind and translates between its own rows and the model's, so that
 * callers can work with the rows a view shows.
 */
#include "app/events/eventkindproxy.h"

#include "app/events/demoeventsmodel.h"

namespace krellix {

EventKindProxy::EventKindProxy(DemoEventsModel& events, QObject* parent)
    : QSortFilterProxyModel(parent), events_(events)
{
    setSourceModel(&events);
}

void EventKindProxy::setKinds(const EventKinds& kinds)
{
    if (kinds == kinds_)
        return;
    kinds_ = kinds;
    invalidateFilter();
}

const demo::DemoEvent& EventKindProxy::eventAt(int row) const
{
    return events_.eventAt(mapToSource(index(row, 0)).row());
}

// Gives -1 both for a position without a row and for an event filtered out, whose mapped index is
// invalid.
int EventKindProxy::rowOf(int position) const
{
    const int sourceRow = events_.rowOf(position);
    return sourceRow < 0 ? -1 : mapFromSource(events_.index(sourceRow, 0)).row();
}

bool EventKindProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    return !sourceParent.isValid() && kinds_.shows(events_.eventAt(sourceRow));
}

} // namespace krellix
