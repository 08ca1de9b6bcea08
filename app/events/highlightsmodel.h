#pragma once

#include "app/events/objectivewords.h"
#include "app/events/teams.h"
#include "core/demo/highlights.h"

#include <QAbstractListModel>
#include <QIcon>

#include <memory>

namespace krellix {

// The multi-kills, sprees and objectives of one recording as the highlights list shows them,
// one line each in the order they happened, in their team's colour; the recording player's
// marked.
class HighlightsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // Words the lines use beside the recording's own.
    struct Words
    {
        QString tripleKill, quadrupleKill;
        QString multiKill, spree; // %1: the kills
        ObjectiveWords objectives;
        TeamWords teams;
        QString recorder; // %1: the recording player's name
    };

    explicit HighlightsModel(QObject* parent = nullptr);

    void setWords(Words words);
    // Shows another recording's highlights; none for no recording.
    void setEvents(std::shared_ptr<const demo::DemoEvents> events);

    const demo::Highlight& highlightAt(int row) const { return highlights_[row]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Words words_;
    std::shared_ptr<const demo::DemoEvents> events_;
    QList<demo::Highlight> highlights_;
    const QIcon recorderMark_ = recorderMark();
};

// One highlight as a line: what it is with its kills, who, the weapons each with its count in
// the order they were first used, and the clock of its first kill; for an objective what
// happened, the team and the objective (or the map's words alone), and the clock.
QString highlightText(const demo::Highlight& highlight, const demo::DemoEvents& events,
                      const HighlightsModel::Words& words);

} // namespace krellix
