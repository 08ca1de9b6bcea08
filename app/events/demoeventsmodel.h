#pragma once

#include "app/events/objectivewords.h"
#include "app/events/teams.h"
#include "core/demo/demoevents.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>

#include <memory>
#include <vector>

namespace krellix {

// The events of one recording as the events list shows them, one row each: the match clock,
// the killer (or who chatted, or the team an announcement names), the weapon (or what
// happened) and the victim (or what was said or announced). Names take their team's colour
// and the recording player's their mark; a team kill and a head shot are marked beside the
// weapon, and each row's tooltip says it in words. A chosen player narrows the rows to that
// player's kills, deaths and chat lines.
class DemoEventsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        ClockColumn,
        KillerColumn,
        WeaponColumn,
        VictimColumn,
        ColumnCount
    };
    enum Role
    {
        ServerTimeRole = Qt::UserRole, // qint64: the event's server time
        KindRole,                      // int: the demo::DemoEventKind
        // QStringList, in the weapon's column: the short marks of a team kill and a head shot.
        MarksRole,
    };
    // Words the rows use beside the recording's own.
    struct Words
    {
        QStringList columnTitles;
        QString world;    // the killer when the world killed
        QString chat;     // the weapon column of a chat line
        QString teamChat; // the weapon column of a team chat line
        ObjectiveWords objectives;
        TeamWords teams;
        QString recorder; // %1: the recording player's name
        // A team kill and a head shot: their words in the tooltip and their short marks.
        QString teamKill, teamKillMark, headshot, headshotMark;
    };

    explicit DemoEventsModel(QObject* parent = nullptr);

    void setWords(Words words);
    // Shows another recording's events, for every player.
    void setEvents(std::shared_ptr<const demo::DemoEvents> events);
    const demo::DemoEvents* events() const { return events_.get(); }
    // Narrows the rows to one client's events; -1 shows every event.
    void setPlayer(int clientNumber);
    int player() const { return player_; }

    // The event a row shows.
    const demo::DemoEvent& eventAt(int row) const;
    // The row that shows the recording's event at `position`; -1 when narrowed out.
    int rowOf(int position) const;

    // Whether the event is one of the client's own: their kill, their death or their line.
    static bool involves(const demo::DemoEvent& event, int clientNumber);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void selectRows();
    QString text(const demo::DemoEvent& event, int column) const;
    QString toolTip(const demo::DemoEvent& event) const;
    // The client whose name the cell shows; -1 for none.
    int clientIn(const demo::DemoEvent& event, int column) const;
    int teamIn(const demo::DemoEvent& event, int column) const;

    Words words_;
    std::shared_ptr<const demo::DemoEvents> events_;
    int player_ = -1;
    std::vector<int> rows_; // the shown events' positions in events_->events
    const QIcon recorderMark_ = recorderMark();
};

// The time an event shows: the match clock when the recording tells it, else the time since
// the recording began, as minutes and seconds.
QString eventClockText(const demo::DemoEvent& event, qint64 firstServerTime);
// The same for any server time of the recording: the match clock runs on from the nearest
// event before it that tells the clock (else the first after it).
QString clockTextAt(const demo::DemoEvents& events, qint64 serverTime);

} // namespace krellix
