/*
 * Serves one recording's score lines as a tree of two levels: ungrouped players and group lines at
 * the top, grouped players below. setEvents() copies what it needs, splits the lines into
 * ungrouped_ and groups_, and has sortLines() order them by the column chosen last. An index
 * stores its place in its internal id, 0 for a top row and the group number plus one for a player
 * in a group, and index(), parent(), data() and sort() all depend on that coding. Ungrouped rows
 * come before group rows, which groupAt() and parent() count on.
 */
#include "app/events/scoreboardmodel.h"

#include "core/demo/demodetails.h"
#include "core/demo/teams.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <iterator>

namespace krellix {

namespace {

// The internal id of a top row; a player's row in group g carries g + 1.
constexpr quintptr TopRow = 0;

} // namespace

ScoreboardModel::ScoreboardModel(QObject* parent) : QAbstractItemModel(parent) {}

// A reset rather than a repaint, because the words can change the order: a nameless player is
// sorted by the text shown for him.
void ScoreboardModel::setWords(Words words)
{
    beginResetModel();
    words_ = std::move(words);
    sortLines();
    endResetModel();
}

// The events are read only during this call and no pointer to them is kept, so they need not
// outlive it.
void ScoreboardModel::setEvents(const demo::DemoEvents* events)
{
    beginResetModel();
    ungrouped_.clear();
    groups_.clear();
    protocol_ = events ? events->protocol : 0;
    recordingClient_ = events ? events->recordingClient : -1;
    round_ = events ? events->round : demo::RoundResult();
    const QList<demo::ScoreLine> lines = events ? scoreboard(*events) : QList<demo::ScoreLine>();
    // One line in a playing team is enough to make the whole board grouped.
    const bool teams = std::any_of(lines.begin(), lines.end(), [](const demo::ScoreLine& line) {
        return demo::isPlayingTeam(line.team);
    });
    // The two teams in the game's order, then whoever plays in neither.
    for (const int team : {demo::AxisTeam, demo::AlliesTeam, demo::SpectatorTeam}) {
        Group group{team, {}, {}};
        for (const demo::ScoreLine& line : lines) {
            // With teams, the last group takes every line outside the playing teams. Without them
            // it takes just the spectators, and the other lines go to ungrouped_ below, so that no
            // player is listed twice.
            const bool inTeam = demo::isPlayingTeam(team)
                                    ? line.team == team
                                    : !demo::isPlayingTeam(line.team) &&
                                          (teams || line.team == demo::SpectatorTeam);
            if (!inTeam)
                continue;
            group.lines.append(line);
            group.total.kills += line.kills;
            group.total.deaths += line.deaths;
            group.total.teamKills += line.teamKills;
            group.total.suicides += line.suicides;
            // Sprees are not summed: bests of 3 and 7 give the group 7.
            group.total.bestSpree = std::max(group.total.bestSpree, line.bestSpree);
        }
        // A team without players gets no row, so a group's position in groups_ does not tell its
        // team; use Group::team.
        if (!group.lines.isEmpty())
            groups_.append(group);
    }
    if (!teams) {
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(ungrouped_),
                     [](const demo::ScoreLine& line) { return line.team != demo::SpectatorTeam; });
    }
    sortLines();
    endResetModel();
}

const QList<demo::ScoreLine>& ScoreboardModel::linesOf(int group) const
{
    return group < 0 ? ungrouped_ : groups_[group].lines;
}

int ScoreboardModel::groupAt(int row) const
{
    // With 5 ungrouped players, row 4 gives -1 and row 5 gives group 0.
    return row >= ungrouped_.size() ? row - int(ungrouped_.size()) : -1;
}

QModelIndex ScoreboardModel::index(int row, int column, const QModelIndex& parent) const
{
    // rowCount() is 0 for a player's row, so past this check a valid parent is a group's line and
    // groupAt() below is not negative.
    if (row < 0 || column < 0 || column >= ColumnCount || row >= rowCount(parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, TopRow);
    return createIndex(row, column, quintptr(groupAt(parent.row()) + 1));
}

QModelIndex ScoreboardModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == TopRow)
        return {};
    // Undoes the coding of index(): with 5 ungrouped players, id 1 leads to row 5 + 1 - 1 = 5. The
    // parent is in column 0, the one column that has children.
    return createIndex(int(ungrouped_.size() + child.internalId() - 1), 0, TopRow);
}

int ScoreboardModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(ungrouped_.size() + groups_.size());
    if (parent.internalId() != TopRow || parent.column() != 0)
        return 0;
    const int group = groupAt(parent.row());
    return group < 0 ? 0 : int(groups_[group].lines.size());
}

int ScoreboardModel::columnCount(const QModelIndex& /*parent*/) const
{
    return ColumnCount;
}

// A team's name, and what the recording tells of its round: its score, that it won.
QString ScoreboardModel::groupName(const Group& group) const
{
    const QString name = words_.teams.team(protocol_, group.team);
    // The spectators' line ends here with its head count, as in "Spectators (4)". This also keeps
    // their team number from indexing the scores below.
    if (!demo::isPlayingTeam(group.team))
        return QStringLiteral("%1 (%2)").arg(name).arg(group.lines.size());
    QStringList parts{name};
    // Teams count from 1 and scores from 0. A score is shown only for games with red and blue
    // teams, even if the recording holds one.
    if (const std::optional<int> score = round_.scores[group.team - 1];
        score && demo::teamNamesOf(protocol_) == demo::TeamNames::RedAndBlue)
        parts.append(words_.teamScore.arg(*score));
    if (round_.winner == group.team)
        parts.append(words_.roundWon);
    return parts.join(QStringLiteral(" \u2014 "));
}

// What a cell shows and sorts by: text for the name, numbers for the tallies.
QVariant ScoreboardModel::value(const demo::ScoreLine& line, int column) const
{
    // sortLines() compares these same values, so the order matches what is seen: names as
    // displayed, tallies as integers.
    switch (column) {
    case NameColumn:
        return words_.teams.player(line.name, line.clientNumber);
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
    if (!index.isValid())
        return {};
    // Asked before the rows are told apart, so totals line up with the players' figures.
    if (role == Qt::TextAlignmentRole && index.column() >= KillsColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (index.internalId() != TopRow) {
        const int group = int(index.internalId() - 1);
        return lineData(groups_[group].lines[index.row()], index.column(), role);
    }
    const int group = groupAt(index.row());
    return group < 0 ? lineData(ungrouped_[index.row()], index.column(), role)
                     : groupData(groups_[group], index.column(), role);
}

QVariant ScoreboardModel::groupData(const Group& group, int column, int role) const
{
    const QColor background = QGuiApplication::palette().color(QPalette::Base);
    // ClientNumberRole is left unanswered here on purpose: sort() knows a group's line by the lack
    // of it.
    switch (role) {
    case Qt::DisplayRole:
        if (column == NameColumn)
            return groupName(group);
        // Who watched has no tallies to add up.
        return demo::isPlayingTeam(group.team) ? value(group.total, column) : QVariant();
    case Qt::FontRole: {
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    case Qt::ForegroundRole:
        if (const QColor colour = teamColour(group.team, background);
            column == NameColumn && colour.isValid())
            return colour;
        return {};
    case FoldedRole:
        return !demo::isPlayingTeam(group.team);
    }
    return {};
}

QVariant ScoreboardModel::lineData(const demo::ScoreLine& line, int column, int role) const
{
    // The mark goes beside the name alone, while the tooltip answers on every column of the line.
    const bool recorders = line.clientNumber == recordingClient_;
    switch (role) {
    case Qt::DisplayRole:
        return value(line, column);
    case Qt::ForegroundRole:
        if (const QColor colour =
                teamColour(line.team, QGuiApplication::palette().color(QPalette::Base));
            column == NameColumn && colour.isValid())
            return colour;
        return {};
    case Qt::DecorationRole:
        return column == NameColumn && recorders ? recorderMark_ : QVariant();
    case Qt::ToolTipRole:
        return recorders ? words_.recorder.arg(value(line, NameColumn).toString()) : QVariant();
    case ClientNumberRole:
        return line.clientNumber;
    }
    return {};
}

QVariant ScoreboardModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // The titles come from outside and may be fewer than the columns; a section without one gets
    // no title.
    if (role == Qt::DisplayRole && section < words_.columnTitles.size())
        return words_.columnTitles[section];
    // A first click on a tally puts the most on top.
    if (role == Qt::InitialSortOrderRole && section >= KillsColumn)
        return Qt::DescendingOrder;
    return {};
}

// The groups stay in the game's order; the players move within theirs.
void ScoreboardModel::sort(int column, Qt::SortOrder order)
{
    // Must go out before the persistent indexes are read, as views may create some in answer to
    // it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Players are remembered by client number, which has to be read before sortLines() moves the
    // rows the indexes point to.
    QList<int> clients;
    for (const QModelIndex& index : before)
        clients.append(index.data(ClientNumberRole).isValid() ? index.data(ClientNumberRole).toInt()
                                                              : -1);
    sortColumn_ = column;
    sortOrder_ = order;
    sortLines();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const QModelIndex& was = before[i];
        // Sorting changes neither the number of ungrouped players nor the order of groups, so this
        // row still holds.
        if (clients[i] < 0) { // a group's line
            after.append(was);
            continue;
        }
        const int group = was.internalId() == TopRow ? -1 : int(was.internalId() - 1);
        const QList<demo::ScoreLine>& lines = linesOf(group);
        // A player stays in his group, so the search covers that list alone. If client 7 moves
        // from row 0 to row 2, his index becomes row 2 with the same column and internal id.
        const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const demo::ScoreLine& l) {
            return l.clientNumber == clients[i];
        });
        after.append(createIndex(int(line - lines.cbegin()), was.column(), was.internalId()));
    }
    // Pairs the two lists by position, which is why the loop appends exactly one index for each
    // old one.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ScoreboardModel::sortLines()
{
    // Until a column is chosen sortColumn_ is -1, and the lines keep the order scoreboard() gave
    // them.
    if (sortColumn_ < 0 || sortColumn_ >= ColumnCount)
        return;
    const auto less = [this](const demo::ScoreLine& a, const demo::ScoreLine& b) {
        const QVariant x = value(a, sortColumn_), y = value(b, sortColumn_);
        // Case is folded and the locale decides, so "bob" and "Bob" count as equal.
        if (sortColumn_ == NameColumn)
            return QString::localeAwareCompare(x.toString().toCaseFolded(),
                                               y.toString().toCaseFolded()) < 0;
        return x.toInt() < y.toInt();
    };
    // Equal lines keep their order: a sort by name after one by kills ranks equal kills by name.
    const auto sorted = [&](QList<demo::ScoreLine>& lines) {
        std::stable_sort(lines.begin(), lines.end(),
                         [&](const demo::ScoreLine& a, const demo::ScoreLine& b) {
                             // Descending swaps the arguments instead of negating the result: a
                             // negated test would be true for equal lines, which std::stable_sort
                             // does not allow.
                             return sortOrder_ == Qt::AscendingOrder ? less(a, b) : less(b, a);
                         });
    };
    sorted(ungrouped_);
    for (Group& group : groups_)
        sorted(group.lines);
}

} // namespace krellix
