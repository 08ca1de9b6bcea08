#pragma once

#include "app/players/figurecolumns.h"
#include "core/players/playerrecord.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace krellix {

// The players of the library as their list shows them, one row a player: the name, the
// figures, the weapons, maps and opponents most met. Sorts by any column: the figures as
// numbers, the others by their first name.
class PlayersModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn,
        FirstFigureColumn, // then the figures, in FigureColumn's order
        WeaponsColumn = FirstFigureColumn + FigureColumns,
        MapsColumn,
        VictimColumn, // whom they killed most
        KillerColumn, // who killed them most
        ColumnCount
    };
    enum Role
    {
        KeyRole = Qt::UserRole, // QString: the name the player is known by
    };
    struct Words
    {
        QStringList columnTitles;
        QString joined; // %1: the names joined to a player
    };

    explicit PlayersModel(QObject* parent = nullptr);

    void setWords(Words words);
    // Shows these players, in the order chosen last.
    void setRecords(QList<players::PlayerRecord> records);
    const players::PlayerRecord& recordAt(int row) const { return records_[row]; }
    // The row of the player known by `key`; -1 when none.
    int rowOf(const QString& key) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sortRecords();

    Words words_;
    QList<players::PlayerRecord> records_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

// Names with their counts as a cell shows them: "MP40 (120), Thompson (80)".
QString talliesText(const QList<players::Tally>& tallies);

} // namespace krellix
