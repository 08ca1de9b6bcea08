#pragma once

#include <QTreeView>

namespace krellix {

// The scoreboard over a ScoreboardModel: each team's players open under its line, the
// spectators' group folded until it is opened.
class ScoreboardView : public QTreeView
{
    Q_OBJECT

public:
    explicit ScoreboardView(QWidget* parent = nullptr);

    void reset() override;
};

} // namespace krellix
