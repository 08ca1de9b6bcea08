/*
 * Turns a recording's events into a flat list of highlight lines. setEvents() finds the highlights
 * and keeps the events beside them, because a highlight refers to its kills by their index in
 * those events. data() then builds a line on demand through highlightText(), which takes
 * announcement words for an objective, or kind, player and weapons for kills, and closes with the
 * clock. No finished line is stored, so new words need no new search.
 */
#include "app/events/highlightsmodel.h"

#include "app/events/demoeventsmodel.h"
#include "core/demo/colourcodes.h"
#include "core/demo/detailstexts.h"

#include <QGuiApplication>
#include <QPalette>

namespace krellix {

namespace {

QString kindText(const demo::Highlight& highlight, const HighlightsModel::Words& words)
{
    // A spree is told as one whatever its count, so this test comes before the counts: 4 kills in
    // a spree are not a quadruple kill.
    if (highlight.kind == demo::HighlightKind::Spree)
        return words.spree.arg(highlight.kills());
    switch (highlight.kills()) {
    case 3:
        return words.tripleKill;
    case 4:
        return words.quadrupleKill;
    default:
        return words.multiKill.arg(highlight.kills());
    }
}

QString weaponsText(const demo::Highlight& highlight, const demo::DemoEvents& events)
{
    // Parallel lists: counts[i] belongs to weapons[i], so both grow together. Means A, B, A give
    // counts 2 and 1, and the text "A ×2, B".
    QStringList weapons;
    QList<int> counts;
    for (const int index : highlight.events) {
        const QString& means = events.events[index].means;
        const qsizetype known = weapons.indexOf(means);
        if (known >= 0) {
            ++counts[known];
        } else {
            weapons.append(means);
            counts.append(1);
        }
    }
    for (qsizetype i = 0; i < weapons.size(); ++i) {
        if (counts[i] > 1)
            weapons[i] += QStringLiteral(" \u00d7%1").arg(counts[i]);
    }
    return weapons.join(QStringLiteral(", "));
}

} // namespace

QString highlightText(const demo::Highlight& highlight, const demo::DemoEvents& events,
                      const HighlightsModel::Words& words)
{
    // The highlight must hold at least one event index, since its clock is read from the first.
    const demo::DemoEvent& first = events.events[highlight.events.first()];
    const QString player = highlight.player >= 0
                               ? words.teams.player(highlight.playerName, highlight.player)
                               : QString();
    QStringList parts;
    if (highlight.kind == demo::HighlightKind::Objective) {
        parts = announcementParts(
            {highlight.objective, player, highlight.team, highlight.target, highlight.text},
            words.objectives);
    } else {
        parts = QStringList{kindText(highlight, words), player, weaponsText(highlight, events)};
    }
    parts.append(eventClockText(first, events.firstServerTime));
    // An empty part, such as a missing player, would leave two dashes in a row.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" \u2014 "));
}

HighlightsModel::HighlightsModel(QObject* parent) : QAbstractListModel(parent) {}

void HighlightsModel::setWords(Words words)
{
    words_ = std::move(words);
    // The rows stay the same, so a repaint is enough; an empty list has no last row to name.
    if (!highlights_.isEmpty())
        emit dataChanged(index(0), index(int(highlights_.size()) - 1));
}

void HighlightsModel::setEvents(std::shared_ptr<const demo::DemoEvents> events)
{
    beginResetModel();
    events_ = std::move(events);
    // Highlights exist only while events_ is set, which data() relies on when it dereferences it.
    highlights_ = events_ ? findHighlights(*events_) : QList<demo::Highlight>();
    endResetModel();
}

int HighlightsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(highlights_.size());
}

QVariant HighlightsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const demo::Highlight& highlight = highlights_[index.row()];
    // A highlight without a player is not the recorder's, even if recordingClient is negative too.
    const bool recorders = highlight.player >= 0 && highlight.player == events_->recordingClient;
    switch (role) {
    case Qt::DisplayRole:
        return highlightText(highlight, *events_, words_);
    case Qt::ForegroundRole:
        if (const QColor colour =
                teamColour(highlight.team, QGuiApplication::palette().color(QPalette::Base));
            colour.isValid())
            return colour;
        return {};
    case Qt::DecorationRole:
        return recorders ? recorderMark_ : QVariant();
    case Qt::ToolTipRole:
        if (recorders)
            return words_.recorder.arg(words_.teams.player(highlight.playerName, highlight.player));
        return {};
    }
    return {};
}

} // namespace krellix
