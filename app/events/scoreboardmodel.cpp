#include "app/events/scoreboardmodel.h"

#include "core/demo/colourcodes.h"
#include "core/demo/demodetails.h"
#include "core/demo/detailstexts.h"

#include <algorithm>

namespace krellix {

ScoreboardModel::ScoreboardModel(QObject* parent) : QAbstractTableModel(parent) {}

void ScoreboardModel::setWords(Words words)
{
    words_ = std::move(words);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!lines_.isEmpty())
        emit dataChanged(index(0, 0), index(int(lines_.size()) - 1, ColumnCount - 1));
}

void ScoreboardModel::setEvents(const demo::DemoEvents* events)
{
    beginResetModel();
    lines_ = events ? scoreboard(*events) : QList<demo::ScoreLine>();
    sortLines();
    endResetModel();
}

int ScoreboardModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(lines_.size());
}

int ScoreboardModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ScoreboardModel::teamText(int team) const
{
    switch (team) {
    case demo::AxisTeam:
        return words_.axis;
    case demo::AlliesTeam:
        return words_.allies;
    case demo::SpectatorTeam:
        return words_.spectators;
    }
    return {};
}

// What a cell shows and sorts by: text for the name and team, numbers for the tallies.
QVariant ScoreboardModel::value(const demo::ScoreLine& line, int column) const
{
    switch (column) {
    case NameColumn:
        return demo::colourless(line.name);
    case TeamColumn:
        return teamText(line.team);
    case KillsColumn:
        return line.kills;
    case DeathsColumn:
        return line.deaths;
    case TeamKillsColumn:
        return line.teamKills;
    case SuicidesColumn:
        return line.suicides;
    case BestSpreeColumn:
        return line.bestSpree;
    }
    return {};
}

QVariant ScoreboardModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const demo::ScoreLine& line = lines_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return value(line, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() >= KillsColumn)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case ClientNumberRole:
        return line.clientNumber;
    }
    return {};
}

QVariant ScoreboardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole && section < words_.columnTitles.size())
        return words_.columnTitles[section];
    // A first click on a tally puts the most on top.
    if (role == Qt::InitialSortOrderRole && section >= KillsColumn)
        return Qt::DescendingOrder;
    return {};
}

void ScoreboardModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> clients;
    for (const QModelIndex& index : before)
        clients.append(lines_[index.row()].clientNumber);
    sortColumn_ = column;
    sortOrder_ = order;
    sortLines();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto line =
            std::find_if(lines_.cbegin(), lines_.cend(),
                         [&](const demo::ScoreLine& l) { return l.clientNumber == clients[i]; });
        after.append(index(int(line - lines_.cbegin()), before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ScoreboardModel::sortLines()
{
    if (sortColumn_ < 0 || sortColumn_ >= ColumnCount)
        return;
    const auto less = [this](const demo::ScoreLine& a, const demo::ScoreLine& b) {
        const QVariant x = value(a, sortColumn_), y = value(b, sortColumn_);
        if (sortColumn_ <= TeamColumn)
            return QString::localeAwareCompare(x.toString().toCaseFolded(),
                                               y.toString().toCaseFolded()) < 0;
        return x.toInt() < y.toInt();
    };
    // Equal lines keep their order: a sort by team after one by kills ranks each team.
    std::stable_sort(lines_.begin(), lines_.end(),
                     [&](const demo::ScoreLine& a, const demo::ScoreLine& b) {
                         return sortOrder_ == Qt::AscendingOrder ? less(a, b) : less(b, a);
                     });
}

} // namespace krellix
