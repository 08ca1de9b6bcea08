#pragma once

#include "app/events/highlightsmodel.h"
#include "core/players/playerrecord.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace krellix {

// Moments of the library, one row each: when the demo was recorded, the demo, its map, the
// player, what happened and when in the demo. Sorts by any column: the recording times and the
// moments' times as times, a multi-kill or a spree by its kills.
class MomentsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        RecordedColumn,
        DemoColumn,
        MapColumn,
        PlayerColumn,
        WhatColumn,
        TimeColumn, // from the demo's start
        ColumnCount
    };
    struct Words
    {
        QStringList columnTitles;
        HighlightsModel::Words kinds; // as the events panel names highlights
    };

    explicit MomentsModel(QObject* parent = nullptr);

    void setWords(Words words);
    // Shows these moments, in the order chosen last, if any.
    void setMoments(QList<players::LibraryMoment> moments);
    const players::LibraryMoment& momentAt(int row) const { return moments_[row]; }
    // The order chosen last; -1 for the order given.
    int sortColumn() const { return sortColumn_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QString whatText(const players::LibraryMoment& moment) const;
    void sortMoments();

    Words words_;
    QList<players::LibraryMoment> moments_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace krellix
