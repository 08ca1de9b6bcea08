#pragma once

#include "core/players/playerrecord.h"
#include "core/search/searchquery.h"
#include "lang/languagekeys.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QTabWidget;
class QTreeView;

namespace krellix {

class LibraryServices;
class MomentList;
class PlayerPageView;
class PlayersModel;

// The players of the library beside the events panel: every player of the demos the search
// finds, one row a name, sorted by any column; a player's page; and the moments the search's
// words ask for (multikill:4, spree:7, dynamite...). Rows chosen together are told to be the
// same player, and told apart again, as the index keeps it. What it shows is asked of the
// library's finder, which adds it up on its thread; it is asked again as the search changes and,
// at most every few seconds, as the index learns more, while the pane is shown.
class PlayersPane : public QWidget
{
    Q_OBJECT

public:
    explicit PlayersPane(LibraryServices& services, QWidget* parent = nullptr);

    void setTexts(const HeldTexts& texts);
    // The search's words, which narrow the demos whose players are added up.
    void setQuery(const search::SearchQuery& query);
    // While a cut is being written no other may be asked for.
    void setCutting(bool cutting);
    // Opens the page of the player known by `key`.
    void showPlayer(const QString& key);
    // Shows the moments the search asks for.
    void showMoments();

signals:
    void momentOpened(const krellix::players::LibraryMoment& moment);
    void watchRequested(const krellix::players::LibraryMoment& moment);
    void cutRequested(const krellix::players::LibraryMoment& moment);
    // The search's words began to ask for moments: the pane lists them.
    void momentsAsked();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void connectList(MomentList& list);
    // Asks the finder again for what the pane shows, at once or after the pause.
    void ask();
    void askSoon();
    void askMoments();
    void playersFound(quint64 ticket, const QList<players::PlayerRecord>& records);
    void pageFound(quint64 ticket, const std::optional<players::PlayerPage>& page);
    void momentsFound(quint64 ticket, const players::MomentList& moments);
    QList<players::PlayerRecord> chosenRecords() const;
    void updateJoinCommands();
    void joinChosen();
    void separateCurrent();

    LibraryServices& services_;
    HeldTexts texts_;
    search::SearchQuery query_;
    bool asksMoments_ = false;
    QString pageKey_; // the player whose page is open; empty when none
    players::MomentOrder momentOrder_ = players::MomentOrder::Biggest;
    quint64 tickets_ = 0;
    quint64 playersTicket_ = 0, pageTicket_ = 0, momentsTicket_ = 0;
    QElapsedTimer sinceAsked_;
    QTimer askAgain_;

    PlayersModel* model_ = nullptr;
    QTabWidget* tabPlayers = nullptr;
    QWidget* pgPlayers = nullptr;
    QLabel* lblPlayersStatus = nullptr;
    QTreeView* lvwPlayers = nullptr;
    QAction* mnuPlayerPage = nullptr;
    QAction* mnuSamePlayer = nullptr;
    QAction* mnuSeparatePlayer = nullptr;
    MomentList* lstMoments = nullptr;
    PlayerPageView* pgPlayer = nullptr;
};

} // namespace krellix
