/*
 * Holds the players' records as a flat table and turns each into the cells of one row: a name,
 * formatted figures, and lists of names with counts. New records and a newly chosen column both go
 * through sortRecords, so records_ stays in display order and a row number is simply an index into
 * it. Cell text is made on demand in data; nothing formatted is stored. Rows move with a sort or a
 * reset, so a player is found again by key through rowOf.
 */
#include "app/players/playersmodel.h"

#include <QLocale>

#include <algorithm>

namespace krellix {

namespace {

// Null for the name and the figures, so data can use the result both as a test and as the list. A
// new tally column needs its case here: the sort dereferences the result for whatever is neither
// name nor figure.
const QList<players::Tally>* talliesOf(const players::PlayerRecord& record, int column)
{
    switch (column) {
    case PlayersModel::WeaponsColumn:
        return &record.weapons;
    case PlayersModel::MapsColumn:
        return &record.maps;
    case PlayersModel::VictimColumn:
        return &record.victims;
    case PlayersModel::KillerColumn:
        return &record.killers;
    default:
        return nullptr;
    }
}

bool isFigure(int column)
{
    return column >= PlayersModel::FirstFigureColumn &&
           column < PlayersModel::FirstFigureColumn + FigureColumns;
}

// Expects a column that isFigure accepts. One name column stands in front, so column 1 gives
// FigureColumn(0) and column 3 gives FigureColumn(2).
FigureColumn figureOf(int column)
{
    return FigureColumn(column - PlayersModel::FirstFigureColumn);
}

} // namespace

QString talliesText(const QList<players::Tally>& tallies)
{
    // A single arg call fills in both values, so a name that itself contains %2 is shown as it is.
    QStringList parts;
    for (const players::Tally& tally : tallies)
        parts.append(QStringLiteral("%1 (%2)").arg(tally.name, QLocale().toString(tally.count)));
    return parts.join(QStringLiteral(", "));
}

PlayersModel::PlayersModel(QObject* parent) : QAbstractTableModel(parent) {}

void PlayersModel::setWords(Words words)
{
    words_ = std::move(words);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void PlayersModel::setRecords(QList<players::PlayerRecord> records)
{
    // Sorting inside the reset means views never see the new records unsorted. The reset also
    // clears a view's current row, which the caller has to restore.
    beginResetModel();
    records_ = std::move(records);
    sortRecords();
    endResetModel();
}

int PlayersModel::rowOf(const QString& key) const
{
    for (int row = 0; row < records_.size(); ++row)
        if (records_[row].key == key)
            return row;
    return -1;
}

int PlayersModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(records_.size());
}

int PlayersModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlayersModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= records_.size())
        return {};
    const players::PlayerRecord& record = records_[index.row()];
    const int column = index.column();
    switch (role) {
    case KeyRole:
        return record.key;
    case Qt::TextAlignmentRole:
        return isFigure(column) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ToolTipRole:
        if (column == NameColumn && !record.joined.isEmpty())
            return words_.joined.arg(record.joined.join(QStringLiteral(", ")));
        if (const QList<players::Tally>* tallies = talliesOf(record, column))
            return talliesText(*tallies);
        return {};
    case Qt::DisplayRole:
        if (column == NameColumn)
            return record.joined.isEmpty()
                       ? record.name
                       : QStringLiteral("%1 (+%2)").arg(record.name).arg(record.joined.size());
        if (isFigure(column))
            return figureText(record.figures, figureOf(column));
        if (const QList<players::Tally>* tallies = talliesOf(record, column))
            return talliesText(*tallies);
        return {};
    default:
        return {};
    }
}

QVariant PlayersModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Titles are matched to columns by position alone; a section beyond the list gets an empty
    // title.
    return words_.columnTitles.value(section);
}

void PlayersModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    sortColumn_ = column;
    sortOrder_ = order;
    sortRecords();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void PlayersModel::sortRecords()
{
    // Until a column is chosen the records stay in the order they were handed in.
    if (sortColumn_ < 0)
        return;
    const int column = sortColumn_;
    const auto less = [column](const players::PlayerRecord& a, const players::PlayerRecord& b) {
        if (isFigure(column))
            return figureValue(a.figures, figureOf(column)) <
                   figureValue(b.figures, figureOf(column));
        if (column == NameColumn)
            return a.name.localeAwareCompare(b.name) < 0;
        const QList<players::Tally>& left = *talliesOf(a, column);
        const QList<players::Tally>& right = *talliesOf(b, column);
        const QString first = left.isEmpty() ? QString() : left[0].name;
        const QString second = right.isEmpty() ? QString() : right[0].name;
        return first.localeAwareCompare(second) < 0;
    };
    // Ties keep the names' order, whichever way the column runs.
    std::stable_sort(records_.begin(), records_.end(),
                     [&](const players::PlayerRecord& a, const players::PlayerRecord& b) {
                         // Descending swaps the operands instead of negating the result. Two
                         // players with 12 kills each are then "not less" either way round, as a
                         // strict ordering requires; a negated test would call each less than the
                         // other.
                         return sortOrder_ == Qt::AscendingOrder ? less(a, b) : less(b, a);
                     });
}

} // namespace krellix
