/*
 * Serves a list of figures as a flat, sortable table, its first column naming the part and the
 * others showing its figures. The rows are sorted in place, and the column and order chosen last
 * are kept, so that a new list takes the same order. Texts and comparisons of the figures both
 * come from figurecolumns.
 */
#include "app/players/figuresmodel.h"

#include <algorithm>

namespace krellix {

FiguresModel::FiguresModel(QObject* parent) : QAbstractTableModel(parent) {}

void FiguresModel::setTitles(QStringList titles)
{
    titles_ = std::move(titles);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void FiguresModel::setParts(QList<players::FiguresOf> parts)
{
    // Sorting inside the reset lets the views first read the new rows in their final order.
    beginResetModel();
    parts_ = std::move(parts);
    sortParts();
    endResetModel();
}

int FiguresModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(parts_.size());
}

int FiguresModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FiguresModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= parts_.size())
        return {};
    const players::FiguresOf& part = parts_[index.row()];
    if (role == Qt::TextAlignmentRole && index.column() != WhatColumn)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == WhatColumn)
        return part.what;
    // The first column isn't a figure, so table column 1 is FigureColumn 0, Demos.
    return figureText(part.figures, FigureColumn(index.column() - FirstFigureColumn));
}

QVariant FiguresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return titles_.value(section);
}

void FiguresModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    sortColumn_ = column;
    sortOrder_ = order;
    sortParts();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void FiguresModel::sortParts()
{
    // Column -1 means no sorting: the rows stay as they stand, and later lists keep the order they
    // are given in.
    if (sortColumn_ < 0)
        return;
    const int column = sortColumn_;
    const auto less = [column](const players::FiguresOf& a, const players::FiguresOf& b) {
        if (column == WhatColumn)
            return a.what.localeAwareCompare(b.what) < 0;
        const auto figure = FigureColumn(column - FirstFigureColumn);
        return figureValue(a.figures, figure) < figureValue(b.figures, figure);
    };
    std::stable_sort(parts_.begin(), parts_.end(),
                     [&](const players::FiguresOf& a, const players::FiguresOf& b) {
                         // Descending swaps the arguments. Negating the result would put equal
                         // rows before each other, which std::stable_sort doesn't allow; swapped,
                         // they keep their order.
                         return sortOrder_ == Qt::AscendingOrder ? less(a, b) : less(b, a);
                     });
}

} // namespace krellix
