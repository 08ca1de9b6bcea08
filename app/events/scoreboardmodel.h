#pragma once

#include "core/demo/scoreboard.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace krellix {

// Each player's line of one recording as the scoreboard shows it: name, team and tallies.
// Sorts by any column, the tallies as numbers.
class ScoreboardModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn,
        TeamColumn,
        KillsColumn,
        DeathsColumn,
        TeamKillsColumn,
        SuicidesColumn,
        BestSpreeColumn,
        ColumnCount
    };
    enum Role
    {
        ClientNumberRole = Qt::UserRole, // int: the player's client number
    };
    // Words the lines use beside the recording's own.
    struct Words
    {
        QStringList columnTitles;
        QString axis, allies, spectators;
    };

    explicit ScoreboardModel(QObject* parent = nullptr);

    void setWords(Words words);
    // Shows another recording's players; none for no recording. Keeps the order chosen last.
    void setEvents(const demo::DemoEvents* events);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString teamText(int team) const;
    QVariant value(const demo::ScoreLine& line, int column) const;
    void sortLines();

    Words words_;
    QList<demo::ScoreLine> lines_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace krellix
