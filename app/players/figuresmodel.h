#pragma once

#include "app/players/figurecolumns.h"
#include "core/players/playerrecord.h"

#include <QAbstractTableModel>

namespace krellix {

// A player's figures by map or by month, one row each. Sorts by any column.
class FiguresModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        WhatColumn, // the map, or the month
        FirstFigureColumn,
        ColumnCount = FirstFigureColumn + FigureColumns
    };

    explicit FiguresModel(QObject* parent = nullptr);

    // The first column's title, then the figures'.
    void setTitles(QStringList titles);
    void setParts(QList<players::FiguresOf> parts);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void sortParts();

    QStringList titles_;
    QList<players::FiguresOf> parts_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace krellix
