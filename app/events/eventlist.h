#pragma once

#include <QTreeView>

namespace krellix {

// The events list over a DemoEventsModel: kills in their columns, a team kill's and a head
// shot's marks beside the weapon; chat lines as chat, the speaker then the line across the
// killer, weapon and victim columns; names in their team's colours.
class EventList : public QTreeView
{
    Q_OBJECT

public:
    explicit EventList(QWidget* parent = nullptr);

    void reset() override;

protected:
    // Rows shown again (a kind no longer hidden) span as they did.
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void spanChatRows(int start, int end);
};

} // namespace krellix
