/*
 * Keeps a list of moments and serves it as a flat table, one moment a row. Cell texts are made on
 * request from the moment and the words set last, so a change of language needs no new moments.
 * Sorting reorders the list itself, so a row number is also the moment's place in the list, which
 * momentAt relies on. It compares the moments' own values where the text would sort wrongly, as
 * for times and kills.
 */
#include "app/players/momentsmodel.h"

#include "core/demo/detailstexts.h"

#include <QFileInfo>

#include <algorithm>
#include <tuple>

namespace krellix {

MomentsModel::MomentsModel(QObject* parent) : QAbstractTableModel(parent) {}

void MomentsModel::setWords(Words words)
{
    words_ = std::move(words);
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // The cells that say what happened are built from the words, so they change along with the
    // titles. An empty list has no last row to name as the end of the range.
    if (!moments_.isEmpty())
        emit dataChanged(index(0, 0), index(int(moments_.size()) - 1, ColumnCount - 1));
}

void MomentsModel::setMoments(QList<players::LibraryMoment> moments)
{
    beginResetModel();
    moments_ = std::move(moments);
    // Applies the order chosen last to the new moments before the views read them.
    sortMoments();
    endResetModel();
}

int MomentsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(moments_.size());
}

int MomentsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

// As the events panel words a highlight, the player and the clock in columns of their own.
QString MomentsModel::whatText(const players::LibraryMoment& moment) const
{
    const HighlightsModel::Words& kinds = words_.kinds;
    if (moment.kind == players::MomentKind::Objective)
        return announcementParts({moment.objective, {}, moment.team, moment.target, {}},
                                 kinds.objectives)
            .join(QStringLiteral(" \u2014 "));
    // Sprees are told apart before the kills are counted, so a spree of 3 isn't called a triple
    // kill. Multi-kills of other sizes than 3 and 4, such as 5, keep the general wording.
    QString kind = kinds.multiKill;
    if (moment.kind == players::MomentKind::Spree)
        kind = kinds.spree.arg(moment.kills);
    else if (moment.kills == 3)
        kind = kinds.tripleKill;
    else if (moment.kills == 4)
        kind = kinds.quadrupleKill;
    QStringList parts{kind, moment.weapons.join(QStringLiteral(", "))};
    // With no weapons the joined text is empty; dropping it avoids a dash with nothing after it.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u2014 "));
}

QVariant MomentsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= moments_.size() || role != Qt::DisplayRole)
        return {};
    const players::LibraryMoment& moment = moments_[index.row()];
    switch (index.column()) {
    case RecordedColumn:
        return demo::recordedAtText(moment.recordedAt);
    case DemoColumn:
        return QFileInfo(moment.demoPath).fileName();
    case MapColumn:
        return moment.map;
    case PlayerColumn:
        return moment.player;
    case WhatColumn:
        return whatText(moment);
    case TimeColumn:
        // The time from the demo's start: a moment at 165,000 in a demo that started at 100,000
        // shows the length of 65,000 ms. One before the start shows 0.
        return demo::lengthText(std::max<qint64>(0, moment.startServerTime - moment.demoStart));
    }
    return {};
}

QVariant MomentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return words_.columnTitles.value(section);
}

void MomentsModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    sortColumn_ = column;
    sortOrder_ = order;
    sortMoments();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void MomentsModel::sortMoments()
{
    // Without a chosen column the moments keep the order they have; an earlier sort isn't undone.
    if (sortColumn_ < 0)
        return;
    const int column = sortColumn_;
    // Moments of one recording time follow each other by server time. Those without a valid time
    // count as 0, the epoch, and so come before the later ones when ascending.
    const auto when = [](const players::LibraryMoment& m) {
        return std::tuple(m.recordedAt.isValid() ? m.recordedAt.toMSecsSinceEpoch() : 0,
                          m.startServerTime);
    };
    const auto less = [&](const players::LibraryMoment& a, const players::LibraryMoment& b) {
        switch (column) {
        case RecordedColumn:
            return when(a) < when(b);
        case DemoColumn:
            return QFileInfo(a.demoPath)
                       .fileName()
                       .localeAwareCompare(QFileInfo(b.demoPath).fileName()) < 0;
        case MapColumn:
            return a.map.localeAwareCompare(b.map) < 0;
        case PlayerColumn:
            return a.player.localeAwareCompare(b.player) < 0;
        // A triple kill (3) comes below a spree of 5; with equal kills, the order of the kinds
        // decides.
        case WhatColumn:
            // By size: objectives, of no kills, below every multi-kill and spree.
            return std::tuple(a.kills, int(a.kind)) < std::tuple(b.kills, int(b.kind));
        case TimeColumn:
            return a.startServerTime - a.demoStart < b.startServerTime - b.demoStart;
        }
        // An unknown column makes all moments equal, and the stable sort then leaves their order
        // alone.
        return false;
    };
    std::stable_sort(moments_.begin(), moments_.end(),
                     [&](const players::LibraryMoment& a, const players::LibraryMoment& b) {
                         // Swapping the arguments for descending keeps equal moments in their
                         // order, which reversing a sorted list would not.
                         return sortOrder_ == Qt::AscendingOrder ? less(a, b) : less(b, a);
                     });
}

} // namespace krellix
