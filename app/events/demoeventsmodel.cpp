/*
 * Turns one recording's events into table cells. rows_ holds the positions of the events shown,
 * and selectRows rebuilds it inside a model reset whenever the recording or the chosen player
 * changes. Views then ask data, which finds the event through rows_ and hands it to text, clientIn
 * and teamIn, so that words, marks and colours for a cell follow the same column rules. The two
 * free clock functions serve callers that need a time in words without a model row.
 */
#include "app/events/demoeventsmodel.h"

#include "core/demo/colourcodes.h"
#include "core/demo/detailstexts.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>

namespace krellix {

namespace {

bool isChat(const demo::DemoEvent& event)
{
    return event.kind == demo::DemoEventKind::Chat || event.kind == demo::DemoEventKind::TeamChat;
}

} // namespace

// A negative matchClock means the recording told no clock; 0 is a told clock and is shown as one.
// The plus sign marks elapsed time: an event at 75000 in a recording that began at 10000 shows the
// length of 65000 ms after it.
QString eventClockText(const demo::DemoEvent& event, qint64 firstServerTime)
{
    if (event.matchClock >= 0)
        return demo::lengthText(event.matchClock);
    return u'+' + demo::lengthText(event.serverTime - firstServerTime);
}

// Expects events in order of server time, since the search stops at the first clocked one past the
// moment. The clock counts down: with a clock of 600000 told at 10000 and the next told at 40000,
// the moment 25000 gives 600000 - 15000 = 585000.
QString clockTextAt(const demo::DemoEvents& events, qint64 serverTime)
{
    const demo::DemoEvent* anchor = nullptr;
    for (const demo::DemoEvent& event : events.events) {
        if (event.matchClock < 0)
            continue;
        // The first clocked event becomes the anchor even when it lies after the moment. Its
        // distance is then negative and adds to the clock: 600000 told at 10000 gives 606000 for
        // the moment 4000.
        if (anchor && event.serverTime > serverTime)
            break;
        anchor = &event;
    }
    if (!anchor)
        return u'+' + demo::lengthText(serverTime - events.firstServerTime);
    // Past the end of the counted time the clock stays at zero instead of turning negative.
    return demo::lengthText(
        std::max<qint64>(0, anchor->matchClock - (serverTime - anchor->serverTime)));
}

DemoEventsModel::DemoEventsModel(QObject* parent) : QAbstractTableModel(parent) {}

void DemoEventsModel::setWords(Words words)
{
    words_ = std::move(words);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // Without rows the last index would be built from row -1, so an empty model announces only its
    // headers.
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ColumnCount - 1));
}

void DemoEventsModel::setEvents(std::shared_ptr<const demo::DemoEvents> events)
{
    beginResetModel();
    events_ = std::move(events);
    // Client numbers belong to one recording, so a choice made in the former one is dropped.
    player_ = -1;
    selectRows();
    endResetModel();
}

void DemoEventsModel::setPlayer(int clientNumber)
{
    // A reset costs the views their selection, so choosing the same player again leaves everything
    // alone.
    if (clientNumber == player_)
        return;
    beginResetModel();
    player_ = clientNumber;
    selectRows();
    endResetModel();
}

bool DemoEventsModel::involves(const demo::DemoEvent& event, int clientNumber)
{
    // A chat line keeps its sender in killer; its victim field is not looked at.
    if (isChat(event))
        return event.killer == clientNumber;
    return event.killer == clientNumber || event.victim == clientNumber;
}

// Positions go in ascending, which the binary search in rowOf relies on. If a player takes part in
// events 2, 5 and 9, rows_ is {2, 5, 9}: rowOf(5) gives 1, and rowOf(6) lands on 9 and gives -1.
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

// Checks nothing: the row must be below rowCount, which also means a recording is set. The
// reference points into that recording, so don't keep it across setEvents.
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
    const bool announcement = event.kind == demo::DemoEventKind::Announcement;
    // What a map's print says is shown alone: it names the deed and the team itself.
    const Announced announced{event.objective, event.killerName, event.team, event.target,
                              event.text};
    switch (column) {
    case ClockColumn:
        return eventClockText(event, events_->firstServerTime);
    case KillerColumn:
        if (announcement)
            return announced.toldByItsText() ? QString() : words_.objectives.team(event.team);
        if (event.killer >= 0)
            return words_.teams.player(event.killerName, event.killer);
        // The console's lines, and chat from a sender the recording does not number, keep
        // the name the line gives.
        return isChat(event) ? demo::colourless(event.killerName) : words_.world;
    case WeaponColumn:
        if (announcement)
            return announced.toldByItsText() ? QString()
                                             : words_.objectives.action(event.objective);
        if (isChat(event))
            return event.kind == demo::DemoEventKind::TeamChat ? words_.teamChat : words_.chat;
        return event.means;
    case VictimColumn:
        if (announcement)
            return demo::colourless(announced.toldByItsText() ? event.text : event.target);
        if (isChat(event))
            return demo::colourless(event.text);
        return words_.teams.player(event.victimName, event.victim);
    }
    return {};
}

// A chat line's last column holds what was said, not a name, so the victim counts only for a kill.
int DemoEventsModel::clientIn(const demo::DemoEvent& event, int column) const
{
    if (event.kind == demo::DemoEventKind::Announcement)
        return -1;
    if (column == KillerColumn)
        return event.killer;
    return column == VictimColumn && isKill(event) ? event.victim : -1;
}

// Gives 0 where the cell names no team. An announcement's team goes with whichever column names
// it, matching the choice text makes.
int DemoEventsModel::teamIn(const demo::DemoEvent& event, int column) const
{
    if (event.kind == demo::DemoEventKind::Announcement) {
        // The team's name, or the map's words that name it.
        const bool toldByItsText =
            Announced{event.objective, {}, event.team, event.target, event.text}.toldByItsText();
        return column == (toldByItsText ? VictimColumn : KillerColumn) ? event.team : 0;
    }
    if (column == KillerColumn)
        return event.killerTeam;
    return column == VictimColumn && isKill(event) ? event.victimTeam : 0;
}

// The row in words: who with their team, what, and the marks the list draws.
QString DemoEventsModel::toolTip(const demo::DemoEvent& event) const
{
    const auto who = [&](int column) {
        const QString name = text(event, column);
        const QString team = words_.teams.team(events_->protocol, teamIn(event, column));
        // An announcement's cell names the team itself, so no team is added in brackets.
        return team.isEmpty() || event.kind == demo::DemoEventKind::Announcement
                   ? name
                   : QStringLiteral("%1 (%2)").arg(name, team);
    };
    QStringList first{who(KillerColumn), text(event, WeaponColumn), who(VictimColumn)};
    // Cells left blank would put stray separators in the joined line. An announcement told by its
    // own text has two of them and keeps just that text.
    first.removeAll(QString());
    QStringList lines{first.join(isKill(event) ? QStringLiteral(" \u2014 ") : QStringLiteral(" "))};
    if (event.kind == demo::DemoEventKind::TeamKill)
        lines.append(words_.teamKill);
    if (isKill(event) && event.headshot)
        lines.append(words_.headshot);
    for (const int column : {KillerColumn, VictimColumn}) {
        const int client = clientIn(event, column);
        // Cells without a client give -1, which must not match a recordingClient of -1.
        if (client >= 0 && client == events_->recordingClient)
            lines.append(words_.recorder.arg(text(event, column)));
    }
    return lines.join(u'\n');
}

QVariant DemoEventsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(rows_.size()))
        return {};
    const demo::DemoEvent& event = eventAt(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return text(event, column);
    case Qt::ToolTipRole:
        return toolTip(event);
    case Qt::ForegroundRole:
        if (const QColor colour =
                teamColour(teamIn(event, column), QGuiApplication::palette().color(QPalette::Base));
            colour.isValid())
            return colour;
        return {};
    case Qt::DecorationRole: {
        const int client = clientIn(event, column);
        if (client >= 0 && client == events_->recordingClient)
            return recorderMark_;
        return {};
    }
    case MarksRole: {
        if (column != WeaponColumn || !isKill(event))
            return {};
        QStringList marks;
        if (event.kind == demo::DemoEventKind::TeamKill)
            marks.append(words_.teamKillMark);
        if (event.headshot)
            marks.append(words_.headshotMark);
        // An invalid value, not an empty list, tells the reader of this role that there is nothing
        // to draw.
        return marks.isEmpty() ? QVariant() : marks;
    }
    case ServerTimeRole:
        return qint64(event.serverTime);
    case KindRole:
        return int(event.kind);
    }
    return {};
}

QVariant DemoEventsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Until setWords has run there are no titles, and the size test leaves the headers to stay
    // blank.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole &&
        section < words_.columnTitles.size())
        return words_.columnTitles[section];
    return {};
}

} // namespace krellix
