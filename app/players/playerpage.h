#pragma once

#include "core/players/playerrecord.h"
#include "lang/languagekeys.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QTreeView;

namespace krellix {

class FiguresModel;
class MomentList;

// A player's page: their figures over the demos the search finds, those by map and by month,
// and their moments, which open, play and cut as the events panel's highlights do.
class PlayerPageView : public QWidget
{
    Q_OBJECT

public:
    explicit PlayerPageView(QWidget* parent = nullptr);

    void setTexts(const HeldTexts& texts);
    // Shows the page; none when the player is in none of the demos found.
    void showPage(const std::optional<players::PlayerPage>& page);
    MomentList& moments() { return *lstPlayerMoments; }

signals:
    // Back to the list of every player.
    void backRequested();

private:
    void showFigures();

    HeldTexts texts_;
    std::optional<players::PlayerPage> page_;
    FiguresModel* maps_ = nullptr;
    FiguresModel* months_ = nullptr;
    QPushButton* cmdAllPlayers = nullptr;
    QLabel* lblPlayerName = nullptr;
    QLabel* lblPlayerFigures = nullptr;
    QTreeView* lvwPlayerMaps = nullptr;
    QTreeView* lvwPlayerMonths = nullptr;
    MomentList* lstPlayerMoments = nullptr;
};

} // namespace krellix
