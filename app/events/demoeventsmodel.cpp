#include "app/events/demoeventsmodel.h"

#include "core/demo/colourcodes.h"
#include "core/demo/detailstexts.h"

#include <algorithm>

namespace krellix {

namespace {

bool isChat(const demo::DemoEvent& event)
{
    return event.kind == demo::DemoEventKind::Chat || event.kind == demo::DemoEventKind::TeamChat;
}

} // namespace

QString eventClockText(const demo::DemoEvent& event, qint64 firstServerTime)
{
    if (event.matchClock >= 0)
        return demo::lengthText(event.matchClock);
    return u'+' + demo::lengthText(event.serverTime - firstServerTime);
}

QString clockTextAt(const demo::DemoEvents& events, qint64 serverTime)
{
    const demo::DemoEvent* anchor = nullptr;
    for (const demo::DemoEvent& event : events.events) {
        if (event.matchClock < 0)
            continue;
        if (anchor && event.serverTime > serverTime)
            break;
        anchor = &event;
    }
    if (!anchor)
        return u'+' + demo::lengthText(serverTime - events.firstServerTime);
    return demo::lengthText(
        std::max<qint64>(0, anchor->matchClock - (serverTime - anchor->serverTime)));
}

DemoEventsModel::DemoEventsModel(QObject* parent) : QAbstractTableModel(parent) {}

void DemoEventsModel::setWords(Words words)
{
    words_ = std::move(words);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ColumnCount - 1));
}

void DemoEventsModel::setEvents(std::shared_ptr<const demo::DemoEvents> events)
{
    beginResetModel();
    events_ = std::move(events);
    player_ = -1;
    selectRows();
    endResetModel();
}

void DemoEventsModel::setPlayer(int clientNumber)
{
    if (clientNumber == player_)
        return;
    beginResetModel();
    player_ = clientNumber;
    selectRows();
    endResetModel();
}

bool DemoEventsModel::involves(const demo::DemoEvent& event, int clientNumber)
{
    if (isChat(event))
        return event.killer == clientNumber;
    return event.killer == clientNumber || event.victim == clientNumber;
}

void DemoEventsModel::selectRows()
{
    rows_.clear();
    if (!events_)
        return;
    const QList<demo::DemoEvent>& events = events_->events;
    for (int i = 0; i < int(events.size()); ++i) {
        if (player_ < 0 || involves(events[i], player_))
            rows_.push_back(i);
    }
}

const demo::DemoEvent& DemoEventsModel::eventAt(int row) const
{
    return events_->events[rows_[std::size_t(row)]];
}

int DemoEventsModel::rowOf(int position) const
{
    const auto row = std::lower_bound(rows_.begin(), rows_.end(), position);
    return row != rows_.end() && *row == position ? int(row - rows_.begin()) : -1;
}

int DemoEventsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int DemoEventsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString DemoEventsModel::text(const demo::DemoEvent& event, int column) const
{
    switch (column) {
    case ClockColumn:
        return eventClockText(event, events_->firstServerTime);
    case KillerColumn:
        if (event.kind == demo::DemoEventKind::Announcement)
            return words_.objectives.team(event.team);
        if (!isChat(event) && event.killer < 0)
            return words_.world;
        return demo::colourless(event.killerName);
    case WeaponColumn:
        if (event.kind == demo::DemoEventKind::Announcement)
            return words_.objectives.action(event.objective);
        if (isChat(event))
            return event.kind == demo::DemoEventKind::TeamChat ? words_.teamChat : words_.chat;
        return event.means;
    case VictimColumn:
        return demo::colourless(isChat(event) || event.kind == demo::DemoEventKind::Announcement
                                    ? event.text
                                    : event.victimName);
    }
    return {};
}

QVariant DemoEventsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const demo::DemoEvent& event = eventAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return text(event, index.column());
    case Qt::ToolTipRole:
        // Chat lines and announcements may be longer than the column.
        return index.column() == VictimColumn ? text(event, index.column()) : QVariant();
    case ServerTimeRole:
        return qint64(event.serverTime);
    case KindRole:
        return int(event.kind);
    }
    return {};
}

QVariant DemoEventsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole &&
        section < words_.columnTitles.size())
        return words_.columnTitles[section];
    return {};
}

} // namespace krellix
