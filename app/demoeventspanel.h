#pragma once

#include "core/library/filestamp.h"
#include "core/store/demoeventsloader.h"
#include "lang/languagekeys.h"

#include <QWidget>

#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTreeView;

namespace krellix {

class DemoEventsModel;
class EventList;
class EventTimeline;
class HighlightsModel;
class ScoreboardModel;

// The moments inside the selected demo: a timeline of its kills, its highlights, the list of
// its kills and chat lines, narrowed to one player on demand, and its scoreboard. A double click
// on an event or the choice of a highlight hands its time (less the lead) to the time code;
// "watch from here" (Enter) plays the demo from just before it.
class DemoEventsPanel : public QWidget
{
    Q_OBJECT

public:
    // `settingsPath`: the file that remembers the lead; `loader` reads the demo shown.
    DemoEventsPanel(const QString& settingsPath, store::DemoEventsLoader& loader,
                    QWidget* parent = nullptr);
    ~DemoEventsPanel() override;

    void setTexts(const HeldTexts& texts);
    // The demo to show (its full path), or none (an empty path). Read in the background while
    // the panel shows, once per version of the file.
    void showDemo(const QString& filePath);

    // How long before an event the game plays at normal speed, in ms.
    qint64 leadMs() const;

signals:
    // The server time to put into the time code: the event's less the lead.
    void timeCodeChosen(qint64 serverTime);
    // Play the demo fast up to `normalSpeedAt` (a server time), then normally; -1 when the
    // moment is so near the start that the demo plays as usual.
    void watchFromRequested(qint64 normalSpeedAt);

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
    void highlightChosen(const QModelIndex& index);
    void updateMarks();
    void eventPicked(int position);
    void eventActivated();
    void watchFromHere();
    void currentEventChanged();
    QString statusOf(const demo::DemoEvents& events) const;
    void showStatus(const QString& text);
    const demo::DemoEvent* currentEvent() const;

    const QString settingsPath_;
    HeldTexts texts_;
    store::DemoEventsLoader& loader_;
    QString filePath_; // the demo shown
    QString readPath_; // the demo whose events were asked for or are shown
    std::optional<library::FileStamp> readStamp_; // and its version then

    DemoEventsModel* model_ = nullptr;
    HighlightsModel* highlights_ = nullptr;
    ScoreboardModel* scoreboard_ = nullptr;
    QLabel* lblEventsStatus = nullptr;
    QComboBox* cboEventsPlayer = nullptr;
    QLabel* lblEventsLead = nullptr;
    QSpinBox* spnEventsLead = nullptr;
    QPushButton* cmdWatchFromHere = nullptr;
    QAction* mnuWatchFromHere = nullptr;
    EventTimeline* picEventsTimeline = nullptr;
    QLabel* lblHighlights = nullptr;
    QListView* lvwHighlights = nullptr;
    EventList* lvwEvents = nullptr;
    QTreeView* lvwScoreboard = nullptr;
    QSplitter* splEvents = nullptr;
};

} // namespace krellix
