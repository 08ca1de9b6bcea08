#pragma once

#include "app/events/eventkinds.h"

#include <QSortFilterProxyModel>

namespace krellix {

class DemoEventsModel;

// The events list's rows of the kinds shown, in front of a DemoEventsModel. Hiding or showing
// a kind removes or inserts its rows, so that the chosen events that stay are still chosen.
class EventKindProxy : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit EventKindProxy(DemoEventsModel& events, QObject* parent = nullptr);

    void setKinds(const EventKinds& kinds);
    const EventKinds& kinds() const { return kinds_; }

    // The event a row shows.
    const demo::DemoEvent& eventAt(int row) const;
    // The row that shows the recording's event at `position`; -1 when narrowed or hidden.
    int rowOf(int position) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    DemoEventsModel& events_;
    EventKinds kinds_;
};

} // namespace krellix
