#pragma once

#include "app/events/teams.h"
#include "core/cut/cutorder.h"
#include "core/game/replayplan.h"
#include "core/library/filestamp.h"
#include "core/store/demoeventsloader.h"
#include "lang/languagekeys.h"

#include <QWidget>

#include <optional>
#include <utility>

class QAction;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTreeView;

namespace krellix {

class Dialogs;
class DemoEventsModel;
class EventKindFilter;
class EventKindProxy;
class EventList;
class EventTimeline;
class HighlightsModel;
class TimelineLegend;
class ScoreboardModel;

// The moments inside the selected demo: a timeline of its kills, its highlights, the list of
// its kills and chat lines, narrowed to one player on demand, and its scoreboard. A double click
// on an event or the choice of a highlight hands its time (less the lead) to the time code;
// "watch from here" (Enter, a double click on the timeline) plays the demo from just before it;
// "watch these" (Shift+Enter) plays the chosen events or highlights one after another, as
// "watch this player's kills" does the kills of the player chosen. "Cut…" proposes the chosen
// events, or the stretch dragged on the timeline, for a cut of the demo, which the user may
// change before it is asked for.
class DemoEventsPanel : public QWidget
{
    Q_OBJECT

public:
    // `settingsPath`: the file that remembers the lead; `loader` reads the demo shown;
    // `dialogs` asks for a cut's stretch.
    DemoEventsPanel(const QString& settingsPath, store::DemoEventsLoader& loader, Dialogs& dialogs,
                    QWidget* parent = nullptr);
    ~DemoEventsPanel() override;

    void setTexts(const HeldTexts& texts);
    // The demo to show (its full path), or none (an empty path). Read in the background while
    // the panel shows, once per version of the file.
    void showDemo(const QString& filePath);

    // Remembers where the splitter between the events and the scoreboard was left.
    void saveLayout() const;
    // How long before an event the game plays at normal speed, in ms.
    qint64 leadMs() const;
    // While a cut is being written no other may be asked for.
    void setCutting(bool cutting);

signals:
    // The server time to put into the time code: the event's less the lead.
    void timeCodeChosen(qint64 serverTime);
    // Play the demo from just before a moment, or a reel of moments.
    void watchRequested(const krellix::game::WatchRequest& request);
    void cutRequested(const krellix::cut::CutOrder& order);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void createLists();
    void layOut();
    void readIfNeeded();
    void eventsRead(const QByteArray& path, const store::SharedEvents& events);
    void fillPlayers();
    void playerChosen();
    void choosePlayer(int clientNumber);
    void fillHighlights();
    void sizeHighlights();
    void highlightChosen(const QModelIndex& index);
    void eventPicked(int position);
    void eventActivated();
    void watchFromHere();
    void chosenEventChanged();
    QString statusOf(const demo::DemoEvents& events) const;
    void showStatus(const QString& text);
    // The event of the current row once it is selected too; none while only the focus is there.
    const demo::DemoEvent* chosenEvent() const;

    // The timeline's marks and the kinds shown (demoeventspaneltimeline.cpp).
    void updateMarks();
    void kindsChosen();

    // Watching several moments (demoeventspanelwatch.cpp).
    void createWatchControls();
    void setWatchTexts();
    game::WatchRequest watchRequest(game::WatchRequest::Kind kind,
                                    QList<game::Moment> moments) const;
    void watchEvents();
    void watchHighlights();
    void watchPlayerKills();
    // The kills of the player chosen in the list of players; none for all players.
    QList<game::Moment> chosenPlayersKills() const;
    void updateWatchCommands();

    // The cut (demoeventspanelcut.cpp).
    void createCutControls();
    // The stretch a cut proposes, as server times; none when nothing is chosen.
    std::optional<std::pair<qint64, qint64>> proposedCut() const;
    void updateCutCommand();
    void cutChosen();

    const QString settingsPath_;
    Dialogs& dialogs_;
    bool cutting_ = false;
    HeldTexts texts_;
    TeamWords teams_;
    store::DemoEventsLoader& loader_;
    QString filePath_; // the demo shown
    QString readPath_; // the demo whose events were asked for or are shown
    std::optional<library::FileStamp> readStamp_; // and its version then

    DemoEventsModel* model_ = nullptr;
    EventKindProxy* listed_ = nullptr; // the events of the kinds shown, as the list shows them
    HighlightsModel* highlights_ = nullptr;
    ScoreboardModel* scoreboard_ = nullptr;
    QLabel* lblEventsStatus = nullptr;
    QLabel* lblEventsPlayer = nullptr;
    QComboBox* cboEventsPlayer = nullptr;
    EventKindFilter* pnlEventKinds = nullptr;
    QLabel* lblEventsLead = nullptr;
    QSpinBox* spnEventsLead = nullptr;
    QPushButton* cmdWatchFromHere = nullptr;
    QAction* mnuWatchFromHere = nullptr;
    QAction* mnuWatchEvents = nullptr;
    QAction* mnuWatchHighlights = nullptr;
    QAction* mnuWatchPlayerKills = nullptr;
    QPushButton* cmdCutDemo = nullptr;
    QAction* mnuCutDemo = nullptr;
    EventTimeline* picEventsTimeline = nullptr;
    TimelineLegend* picEventsLegend = nullptr;
    QLabel* lblHighlights = nullptr;
    QListView* lvwHighlights = nullptr;
    EventList* lvwEvents = nullptr;
    QTreeView* lvwScoreboard = nullptr;
    QSplitter* splEvents = nullptr;
};

} // namespace krellix
