#pragma once

#include "core/cut/cutorder.h"
#include "core/demo/demodetails.h"
#include "core/game/filelocations.h"
#include "core/game/gameinstall.h"
#include "core/game/launchconfig.h"
#include "core/game/replayplan.h"
#include "core/library/filestamp.h"
#include "lang/languagekeys.h"
#include "sys/chosenitem.h"
#include "sys/instancechannel.h"
#include "sys/singleinstance.h"
#include "sys/startedgames.h"
#include "toolkit/controls.h"
#include "toolkit/treeview.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QSplitter;
class QTimer;

namespace krellix {

namespace players {
struct LibraryMoment;
}

class Dialogs;
class DemoEventsPanel;
class LibraryServices;
class LibrarySearchBar;
class PlayersPane;
class TreeDetails;

// The program's only window: the demo tree, the launch button and the playback options.
class FrmMain : public QWidget
{
    Q_OBJECT
public:
    // programDir is the folder of the program's executable, which tells where language.lng
    // and path.dat are; every question goes through dialogs. The library's services are the
    // application's and outlive the window.
    FrmMain(const QString& programDir, Dialogs& dialogs, LibraryServices& services,
            QWidget* parent = nullptr);
    ~FrmMain() override;

    enum class LoadResult
    {
        Running,     // the window may be shown
        EndedAtOnce, // the program ended without its unload handler
        Closed,      // the window was unloaded before it was shown
        HandedOver,  // the file to open went to the Krellix already running, which shows it
    };
    // The load handler: runs the startup stages before the window is first shown.
    LoadResult Form_Load();

    // The file named when Krellix was started (from the file manager or a shell): handed to
    // the Krellix already running when there is one, else opened once the window is loaded.
    // With `askAgain`, how a demo from outside the demo folder is taken in is asked again,
    // whatever the user answered for every time. Call before Form_Load().
    void setStartFile(const QString& path, bool askAgain = false);
    // Brings the window forward and shows the demo at `path` selected, its events in the
    // panel; one from outside the demo folder is first copied or moved into it, as the user
    // says. A path that is no demo gets a message.
    void openDemoFile(const QString& path);

    void Language();
    void DemoListRefresh(bool& bKeepSelection, QString& sItemToSelect);
    bool DLSelectItem(QString sItemFullpath);

    // State the commands work on.
    TreeNode CurrentNode() const { return CurrentNode_; }
    QString GamePath() const { return GamePath_; }
    const game::GameInstall& Game() const { return game_; }
    QString DemoFolder() const { return DemoFolder_; }
    QString ConfigHeader() const { return ConfigHeader_; }
    QString ConfigFilePath() const { return ConfigFilePath_; }
    QString ExecAtTimeConfigPath() const { return ExecAtTimeConfigPath_; }
    QString TempConfigPath() const { return TempConfigPath_; }
    QString SeekConfigPath() const { return SeekConfigPath_; }
    const HeldTexts& texts() const { return texts_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // The tree and the launch button grow with the window; the options keep their place.
    void resizeEvent(QResizeEvent* event) override;
    // Once shown and placed by the window manager, the window is fitted into its screen.
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Window and controls (frmmain.cpp).
    void createControls();
    // The black band of options under the banner: boxes, their labels, the bind fields.
    void createOptionBand();
    void createCheckBoxes();
    void createLabels();
    void createBindBoxes();
    void createDemoTree();
    void createStartButton();
    // Below the tree in the enlarged window, a splitter between them.
    void createEventsPanel();
    // The tree on the place the splitter gives it.
    void placeTreeInSplitter();
    // After the details' view: the search learns the details it reads.
    void createSearchBar();
    // The window's size and the sort of the details' columns, remembered between starts.
    void restoreWindowState();
    void saveWindowState() const;
    // The window with its frame within the available area of the screen it is on.
    void fitIntoScreen();
    void createMenu();
    void applyTabOrder();
    QList<QIcon> ilsIcons;
    QPixmap banner_;

    // Startup and shutdown (startup.cpp).
    bool languageStage();
    // Tells the user that Krellix already runs, and that the file to open could not be handed
    // to it, before this start ends.
    void refuseSecondInstance();
    void CloseMainWindow();
    void setCaptionOf(const QString& controlName, const QString& caption);

    // Demos handed to Krellix (opendemo.cpp).
    // True when the file to open went to the Krellix already running.
    bool handStartFileOver();
    // The running instance takes the files of later starts; its own is opened soon.
    void serveSecondStarts();
    // Opens a file handed over once the user is not in the middle of something.
    void openWhenFree(const QString& path);
    // The name the demo at `path` has in the demo folder once copied or moved there; empty
    // when the user cancelled or it could not be.
    QString takeIntoDemoFolder(const QString& path);
    void showOpenedDemo(const QString& relativePath);

    // Game directory (gamedir.cpp).
    QString LoadGamePath();
    void SaveGamePath(const QString& directory);
    QString ChooseGameDirectory(const QString& prompt);
    bool gameDirectoryStage();
    // The game that plays the demos among those the game folder holds: the only one, the one
    // chosen for this folder before, or the one the user chooses now; none on a cancel.
    std::optional<game::GameInstall> chosenGame(const QList<game::GameInstall>& games);
    // False, the user told why, when the game has nowhere to keep its files.
    bool gameHomeStage();

    // Demo tree (demotree.cpp).
    void SetDemoRoot(const QString& root);
    // The disk changed under the tree: the tree shows the new listing as the user left it,
    // once no question is being answered and no name edited.
    void followDisk();
    // Lists the demo folder again and shows it where the user left it: the folders open, the
    // rows at the top and the current demo, followed when another program renamed it.
    void listAgainInPlace();
    // The demo that another program renamed in its folder while it was current, found by its
    // file (`was`) among that folder's demos; a null node when there is none.
    TreeNode renamedFromOutside(const QString& formerPath, const library::FileStamp& was) const;
    // Finds the demo folder again and lists it; no node is current meanwhile.
    library::DemoLibrary listDemoFolder();
    // The listing just shown goes to the library's services, and its details are read.
    void takeUpListing();
    // The listing the tree shows: what the commands and the library's services work on.
    const library::DemoLibrary& listing() const { return tvwDemos->library(); }
    // Lists the demo folder; a long listing shows its progress and may be cancelled.
    library::DemoLibrary scanDemoFolder() const;
    bool IsDemoNode(const TreeNode& node) const;
    QString itemFullPath(const TreeNode& node) const;

    // Current item (selection.cpp).
    void tvwDemos_NodeClick(const TreeNode& node);
    void tvwDemos_SelectionMovedByKeyboard(const TreeNode& node);
    // Decides before a rebuild whether an item is selected after it, and which.
    bool prepareReselection(bool bKeepSelection, QString& sItemToSelect) const;
    // True while the user answers a question, has a menu open, or edits a name that is about
    // to be renamed: what would rebuild the tree from outside waits until then.
    bool isUserBusy() const;
    // The search narrowed the tree or showed it whole again.
    void searchNarrowed();

    // Rename (rename.cpp).
    void mnuRename_Click();
    void tvwDemos_AfterLabelEdit(bool& Cancel, const QString& NewString);
    void tmrAfterLabelEdit_Timer();
    // `chosen` is the item as it was when the edit began.
    void RenameSelectedItem(const TreeNode& item, const ChosenItem& chosen, QString sNewName);
    // Shows why a new name cannot be used; true when it can.
    bool acceptsNewName(const TreeNode& item, const QString& newName, const QString& newFullPath);

    // Duplicate and delete (duplicatedelete.cpp).
    void mnuDuplicate_Click();
    void mnuDelete_Click();

    // Context menu, keys, notes, explore and execute (contextmenu.cpp).
    void tvwDemos_MouseDown(int Button, int Shift, float x, float y);
    void tvwDemos_DblClick();
    void tvwDemos_KeyDown(int KeyCode, int Shift);
    void showContextMenu(const TreeNode& node);
    void mnuExplore_Click();
    void mnuExecute_Click();
    void mnuReload_Click();
    void mnuNotes_Click();

    // Playback options (playbackoptions.cpp).
    void chkShow2dObjects_Click();
    void chkConfigFile_Click();
    void chkExecAtTime_Click();
    void SetExecAtTimeControls(bool enabled, QString caption);
    QString BuildExecAtTimeBind() const;
    // The chosen config as the game's console names it: relative to the folder of mods it
    // lies in.
    QString execAtTimeConfigReference() const;
    // A moment chosen in the events of the demo shown goes into the time code, for that demo;
    // from then on a time code typed is for the demo shown as well.
    void eventsTimeCodeChosen(qint64 serverTime);
    void timeCodeEdited();
    // The time code is the current demo's.
    void timeCodeIsShownDemos();
    // Another demo is shown: the time code holds the moment kept for it, or is cleared with a
    // word when it held another demo's.
    void timeCodeFollowsDemo();

    // Cut of a demo (cutdemo.cpp).
    void pnlDemoEvents_CutRequested(const cut::CutOrder& order);
    void cutRunner_Finished(const cut::CutOrder& order, const cut::CutOutcome& outcome);
    void showWrittenCut(const QString& writtenPath);

    // The players of the library and their moments (playermoments.cpp).
    void createPlayersPane();
    // Shows or hides the pane; shown, it takes the right of the events panel's place, in a
    // window enlarged enough for it.
    void showPlayersPane(bool shown);
    // The events panel's place, less the pane's where it is shown.
    QRect placePlayersPane(const QRect& eventsArea);
    // A moment of the library: its demo chosen in the tree and shown in the events panel, the
    // time code set to just before it; played from there; or a cut of it asked for. False when
    // its demo is no longer listed.
    bool openMoment(const players::LibraryMoment& moment);
    void watchMoment(const players::LibraryMoment& moment);
    void cutMoment(const players::LibraryMoment& moment);

    // Launch (launch.cpp).
    void cmdStartDemo_Click();
    // Writes the config and starts the game on it with `mod`, which finds the demo that
    // `settings` names.
    void playDemo(const QString& mod, const game::LaunchSettings& settings);
    // The current demo's relative path when it can be played; empty, the user told why,
    // when not.
    QString launchableDemo();
    // The options of the launch; none when the chosen config could not be read.
    std::optional<game::LaunchSettings> launchSettings(const QString& relativePath);
    // The temporary config, and the seek config it runs, in the folder of `mod`.
    bool writeTempConfig(const QString& mod, const game::LaunchSettings& settings);
    // The game's process id, or 0 when it did not start with `mod`.
    qint64 startGame(const QString& mod);

    // The mod a demo is played with (launchmod.cpp).
    // The game's own mod, or the mod that recorded the current demo when the game has it;
    // none when the user chose not to play a demo that another mod recorded.
    std::optional<QString> modToPlayWith();
    // Names the demo in `settings` so that the game finds it while playing `mod`; false, the
    // user told why, when it cannot.
    bool reachFromMod(const QString& mod, game::LaunchSettings& settings);
    // What a launch of the current demo plays with: the mod and the options, the demo named so
    // that the game playing that mod finds it; none, the user told why, when it cannot be played.
    struct PreparedLaunch
    {
        QString mod;
        game::LaunchSettings settings;
    };
    std::optional<PreparedLaunch> prepareLaunch();
    void DeleteTempConfig();
    // What Krellix leaves for the games it started goes once none of them plays; while one
    // does, it is looked at again every second.
    void removeGameLeftovers();

    // Replay (replay.cpp).
    void pnlDemoEvents_WatchRequested(const game::WatchRequest& request);
    void replayCutRunner_Finished(const cut::CutInto& last, const cut::CutOutcome& outcome);
    // False, the user told why, when one could not be written.
    bool writeReelConfigs(const QList<game::ConfigFile>& configs);
    // Where the game playing with the mod in `modFolder` looks for a replay's files.
    static game::ReplayFolders replayFoldersIn(const QString& modFolder);
    // Why a cut was not made (not for one cancelled).
    QString cutNotMadeText(const cut::CutOrder& order, const cut::CutOutcome& outcome) const;
    void Form_Unload(int& Cancel);

    const game::FileLocations locations_;
    Dialogs& dialogs_;
    LibraryServices& services_;
    SingleInstance instance_;
    const StartedGames games_;
    InstanceChannel channel_;
    QString startFile_;
    HeldTexts texts_;
    bool unloaded_ = false;
    bool placing_ = false; // shown, not yet placed by the window manager

    QString ConfigHeader_;
    QString GamePath_;
    game::GameInstall game_; // the game GamePath_ holds
    QString DemoRoot_;
    QString DemoFolder_; // the demo folder under DemoRoot_, as found on disk
    TreeNode CurrentNode_;
    std::unique_ptr<TreeDetails> treeDetails_;
    int LastMouseButton = 0;
    float LastMouseX = 0;
    float LastMouseY = 0;
    QString PendingLabelText;
    QString PendingLabelPath; // the edited item's, relative to the demo folder
    ChosenItem editedItem_;   // the item the label editor opened on
    QString ConfigFilePath_;
    QString ExecAtTimeConfigPath_;
    QString TempConfigPath_;
    QString SeekConfigPath_;
    std::optional<library::FileStamp> currentFile_; // of the current demo, when it became so
    QString currentName_;                           // and its name then
    // A demo's file as its chosen moment knows it: its inode and modification time, which a
    // rename keeps.
    using MomentDemo = std::pair<quint64, qint64>;
    bool timeCodeFollows_ = false;             // a moment was chosen in the events
    std::optional<MomentDemo> timeCodeDemo_;   // whose moment the time code holds
    QString timeCodeDemoName_;                 // its name
    QHash<MomentDemo, QString> chosenMoments_; // the time codes of the demos not shown
    std::optional<game::ReplayPlan> replay_;   // the replay whose cuts are being made
    QString replayMod_;                        // and the mod it plays with

    // Controls, by the names the handlers use.
    QTimer* tmrAfterLabelEdit = nullptr;
    QTimer* tmrGameLeftovers = nullptr; // while a game Krellix started may still be playing
    TreeView* tvwDemos = nullptr;
    QPushButton* cmdStartDemo = nullptr;
    QLabel* picMain = nullptr;
    CheckBox* chkFullscreen = nullptr;
    Label* lblFullscreen = nullptr;
    CheckBox* chkShow2dObjects = nullptr;
    Label* lblShow2dObjects = nullptr;
    CheckBox* chkShowNameTags = nullptr;
    Label* lblShowNameTags = nullptr;
    CheckBox* chkShowDynCounter = nullptr;
    Label* lblShowDynCounter = nullptr;
    CheckBox* chkConfigFile = nullptr;
    Label* lblConfigFileCap = nullptr;
    Label* lblConfigFile = nullptr;
    CheckBox* chkExecAtTime = nullptr;
    Label* lblExecAtTimeCap = nullptr;
    Label* lblExecAtTime = nullptr;
    Label* lblBindCap = nullptr;
    Label* lblTimeCodeCap = nullptr;
    QLineEdit* txtBindKey = nullptr;
    QLineEdit* txtTimeMS = nullptr;
    DemoEventsPanel* pnlDemoEvents = nullptr;
    QSplitter* splDemos = nullptr; // the tree's place above the panel
    QWidget* treeSlot_ = nullptr;  // that place in the splitter
    LibrarySearchBar* barLibrarySearch = nullptr;
    PlayersPane* pnlPlayers = nullptr;
    QAction* mnuShowPlayers = nullptr;
    bool playersShown_ = false;
    Label* lblModTitle = nullptr;
    Label* lblModValue = nullptr;
    Label* lblVersionTitle = nullptr;
    Label* lblVersionValue = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuExplore = nullptr;
    QAction* mnuExecute = nullptr;
    QAction* mnuReload = nullptr;
    QAction* mnuSep1 = nullptr;
    QAction* mnuRename = nullptr;
    QAction* mnuDuplicate = nullptr;
    QAction* mnuDelete = nullptr;
    QAction* mnuSep2 = nullptr;
    QAction* mnuNotes = nullptr;
};

} // namespace krellix
