#pragma once

#include "app/events/teams.h"
#include "core/demo/scoreboard.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QStringList>

namespace krellix {

// Each player's line of one recording as the scoreboard shows it: name and tallies, grouped by
// team where the game has teams. A team's line heads its players with their totals and, where
// the recording tells it, the round's result; the spectators (and the players in no team)
// follow in a group of their own, meant to be folded. In a free-for-all the players come
// first, ungrouped. Sorts the players within each group by any column, the tallies as numbers.
class ScoreboardModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn,
        KillsColumn,
        DeathsColumn,
        TeamKillsColumn,
        SuicidesColumn,
        BestSpreeColumn,
        ColumnCount
    };
    enum Role
    {
        ClientNumberRole = Qt::UserRole, // int: the player's client number; none on a group
        FoldedRole,                      // bool: a group shown folded at first
    };
    // Words the lines use beside the recording's own.
    struct Words
    {
        QStringList columnTitles;
        TeamWords teams;
        QString recorder;  // %1: the recording player's name
        QString roundWon;  // after the name of the team that won the round
        QString teamScore; // %1: a team's score, where the game keeps one
    };

    explicit ScoreboardModel(QObject* parent = nullptr);

    void setWords(Words words);
    // Shows another recording's players; none for no recording. Keeps the order chosen last.
    void setEvents(const demo::DemoEvents* events);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // A team's players under its line; the spectators' too.
    struct Group
    {
        int team = 0; // the game's team number
        QList<demo::ScoreLine> lines;
        demo::ScoreLine total; // tallies summed, the best spree the best of them
    };

    // The lines of a group, or the ungrouped players for -1.
    const QList<demo::ScoreLine>& linesOf(int group) const;
    // The group a top row heads; -1 for an ungrouped player's row.
    int groupAt(int row) const;
    QString groupName(const Group& group) const;
    QVariant value(const demo::ScoreLine& line, int column) const;
    QVariant groupData(const Group& group, int column, int role) const;
    QVariant lineData(const demo::ScoreLine& line, int column, int role) const;
    void sortLines();

    Words words_;
    int protocol_ = 0;
    int recordingClient_ = -1;
    demo::RoundResult round_;
    QList<demo::ScoreLine> ungrouped_; // a free-for-all's players
    QList<Group> groups_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    const QIcon recorderMark_ = recorderMark();
};

} // namespace krellix
