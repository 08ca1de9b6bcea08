#include "app/frmmain.h"

#include "app/events/demoeventspanel.h"
#include "app/libraryservices.h"
#include "app/players/playerspane.h"
#include "app/search/librarysearchbar.h"
#include "app/treedetails.h"
#include "core/dialogs.h"
#include "core/platform/systemtext.h"
#include "core/version.h"
#include "toolkit/demotreemodel.h"
#include "toolkit/treeview.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>

#include <functional>

namespace krellix {

namespace {

// The system colours the window uses are all black except the highlight text.
const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Grey(0x80, 0x80, 0x80);
const QColor DarkGrey(0x40, 0x40, 0x40);

// The families are tried in this order and the first one installed is used; the style hint guides
// the choice when none is.
QFont windowFont(bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

// Takes twips, the unit of all the positions in the tables below, and gives pixels.
QRect pixelRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                 twipsToPixels(height));
}

void place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(pixelRect(left, top, width, height));
}

// The window's layout at its start size, which is also its smallest.
const QSize StartSize(twipsToPixels(6465), twipsToPixels(4770));
// This rectangle and the button's are more than start positions: resizeEvent derives every later
// layout from them.
const QRect TreeStart = pixelRect(2640, 120, 3735, 4155);
const QRect ButtonStart = pixelRect(2640, 4400, 3735, 255);
// How much taller than at the start the window must be to show the events panel.
constexpr int EventsPanelFromHeight = 160;
// In pixels, like the height above it, because both are used with sizes that are already
// converted.
constexpr int PanelGap = 6;

// Active and inactive get the same text colours, so nothing changes when the window loses focus.
// The background goes into both Window and Base, because labels paint with the first and edit
// boxes with the second.
void colour(QWidget* widget, const QColor& background, const QColor& text,
            const QColor& disabledText = Grey)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Text, text);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    widget->setPalette(palette);
}

// One row of the table in createLabels. `member` names the field of the window that receives the
// new label; positions are in twips within picMain.
struct LabelSpec
{
    Label* FrmMain::*member;
    const char* name;
    int left, top, width, height;
    const char* text;
    bool transparent;
    QColor background, text_colour;
    bool bold;
};

struct CheckSpec
{
    CheckBox* FrmMain::*member;
    const char* name;
    int left, top, width, height;
    bool ticked;
};

// The tree's place in the splitter above the events panel. The tree itself stays the window's
// own control, above the banner and where the window's handlers find it; it follows this place
// as the splitter moves or resizes it.
class TreeSlot : public QWidget
{
public:
    TreeSlot(std::function<void()> moved, QWidget* parent) : QWidget(parent), moved_(moved) {}

protected:
    void moveEvent(QMoveEvent* /*event*/) override { moved_(); }
    void resizeEvent(QResizeEvent* /*event*/) override { moved_(); }

private:
    std::function<void()> moved_;
};

} // namespace

FrmMain::FrmMain(const QString& programDir, Dialogs& dialogs, LibraryServices& services,
                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      locations_(
          game::fileLocations(programDir, game::desktopLanguages(QLocale::system().uiLanguages()))),
      dialogs_(dialogs), services_(services), games_(game::startedGamesFile())
{
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(ProgramTitle + QStringLiteral(" v") + KrellixVersion);
    QIcon icon;
    for (int size : {16, 32, 48, 128})
        icon.addFile(QStringLiteral(":/icons/krellix-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setMinimumSize(StartSize);
    resize(StartSize);
    // Only the window's own background is black: the tree, the button and the menu keep the
    // desktop's colours.
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Black);
    setPalette(background);
    // The controls the window was laid out with have its font (the option band's, the tree's,
    // the button's, the search's); the events panel is read at length, in the desktop's font,
    // and follows it.

    ilsIcons = {QIcon(QStringLiteral(":/icons/folder-closed.png")),
                QIcon(QStringLiteral(":/icons/folder-open.png")),
                QIcon(QStringLiteral(":/icons/folder-empty.png")),
                QIcon(QStringLiteral(":/icons/demo.png")),
                QIcon(QStringLiteral(":/icons/demo-note.png")),
                QIcon(QStringLiteral(":/icons/relay.png")),
                QIcon(QStringLiteral(":/icons/relay-note.png"))};

    createControls();
    createMenu();
    applyTabOrder();
    treeDetails_ = std::make_unique<TreeDetails>(*tvwDemos, services_.detailsLoader(), texts_);
    restoreWindowState();
    createSearchBar();
    createPlayersPane();
    connect(&services_.follower(), &library::LibraryFollower::changed, this, &FrmMain::followDisk);
}

// The details view is a member and calls the tree in its own destructor, which also relies on the
// child widgets being deleted later.
FrmMain::~FrmMain()
{
    // The controls go with QWidget's destructor, after the members: the tree must not show
    // the image list or the texts once they are gone.
    tvwDemos->setImageList(nullptr);
}

void FrmMain::createControls()
{
    tmrAfterLabelEdit = new QTimer(this);
    tmrAfterLabelEdit->setObjectName(QStringLiteral("tmrAfterLabelEdit"));
    tmrAfterLabelEdit->setInterval(0);
    connect(tmrAfterLabelEdit, &QTimer::timeout, this, &FrmMain::tmrAfterLabelEdit_Timer);
    tmrGameLeftovers = new QTimer(this);
    tmrGameLeftovers->setObjectName(QStringLiteral("tmrGameLeftovers"));
    tmrGameLeftovers->setInterval(1000);
    connect(tmrGameLeftovers, &QTimer::timeout, this, &FrmMain::removeGameLeftovers);

    createOptionBand();
    createDemoTree();
    createStartButton();
    createEventsPanel();
}

void FrmMain::createOptionBand()
{
    // picMain lies at the bottom of the stacking order and holds the option rows.
    picMain = new Label(this);
    picMain->setObjectName(QStringLiteral("picMain"));
    place(picMain, 0, 0, 6480, 4695);
    picMain->setAutoFillBackground(true);
    colour(picMain, Black, Black);
    banner_ = QPixmap(QStringLiteral(":/banner.png"));
    picMain->setPixmap(banner_);
    picMain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picMain->setFocusPolicy(Qt::NoFocus);
    picMain->setFont(windowFont(false));

    createCheckBoxes();
    createLabels();
    createBindBoxes();
    connect(chkShow2dObjects, &CheckBox::Click, this, &FrmMain::chkShow2dObjects_Click);
    connect(chkConfigFile, &CheckBox::Click, this, &FrmMain::chkConfigFile_Click);
    connect(chkExecAtTime, &CheckBox::Click, this, &FrmMain::chkExecAtTime_Click);
}

void FrmMain::createCheckBoxes()
{
    // The four display options start ticked; the two that go with a file start without a tick.
    static const CheckSpec checks[] = {
        {&FrmMain::chkFullscreen, "chkFullscreen", 300, 1120, 230, 255, true},
        {&FrmMain::chkShow2dObjects, "chkShow2dObjects", 300, 1440, 230, 255, true},
        {&FrmMain::chkShowNameTags, "chkShowNameTags", 300, 1800, 230, 255, true},
        {&FrmMain::chkShowDynCounter, "chkShowDynCounter", 300, 2160, 230, 255, true},
        {&FrmMain::chkConfigFile, "chkConfigFile", 300, 2550, 230, 195, false},
        {&FrmMain::chkExecAtTime, "chkExecAtTime", 300, 3030, 230, 195, false},
    };
    for (const CheckSpec& spec : checks) {
        auto* box = new CheckBox(picMain);
        box->setObjectName(QString::fromLatin1(spec.name));
        place(box, spec.left, spec.top, spec.width, spec.height);
        box->setChecked(spec.ticked);
        colour(box, Black, White);
        // The box itself stays a white square with a dark tick, readable on the black band.
        QPalette indicator = box->palette();
        // Must follow colour(), which has just set Base to black and Text to white for this box.
        indicator.setColor(QPalette::Base, White);
        indicator.setColor(QPalette::Text, Black);
        box->setPalette(indicator);
        this->*spec.member = box;
    }
}

void FrmMain::createLabels()
{
    static const LabelSpec labels[] = {
        {&FrmMain::lblFullscreen, "lblFullscreen", 540, 1170, 1815, 255, "Fullscreen", true, Black,
         White, false},
        {&FrmMain::lblShow2dObjects, "lblShow2dObjects", 540, 1485, 1815, 255, "Afficher Objets 2D",
         true, Black, White, false},
        {&FrmMain::lblShowNameTags, "lblShowNameTags", 540, 1845, 1815, 255, "Afficher NameTags",
         true, Black, White, false},
        {&FrmMain::lblShowDynCounter, "lblShowDynCounter", 540, 2205, 1815, 255,
         "Afficher DynamitCounter", true, Black, White, false},
        {&FrmMain::lblConfigFileCap, "lblConfigFileCap", 540, 2570, 1815, 255,
         "Fichier de configuration", false, Black, White, false},
        {&FrmMain::lblConfigFile, "lblConfigFile", 540, 2780, 1750, 210, "Aucun", false, Black, Red,
         false},
        {&FrmMain::lblExecAtTimeCap, "lblExecAtTimeCap", 540, 3030, 1815, 255,
         "Exec_at_time (beta)", false, Black, White, false},
        {&FrmMain::lblExecAtTime, "lblExecAtTime", 540, 3270, 1750, 230, "Aucun", false, Black, Red,
         false},
        {&FrmMain::lblBindCap, "lblBindCap", 300, 3540, 495, 255, "Bind", false, Black, Grey,
         false},
        {&FrmMain::lblTimeCodeCap, "lblTimeCodeCap", 840, 3540, 1095, 255, "Timecode (ms)", false,
         Black, Grey, false},
        {&FrmMain::lblModTitle, "lblModTitle", 300, 4200, 495, 375, "Mod:", true, Black, White,
         true},
        {&FrmMain::lblModValue, "lblModValue", 780, 4200, 1095, 375, "ETpro only", true, Black,
         White, false},
        {&FrmMain::lblVersionTitle, "lblVersionTitle", 300, 4440, 735, 375, "Version:", true, Black,
         White, true},
        {&FrmMain::lblVersionValue, "lblVersionValue", 1020, 4440, 735, 375, "", true, Black, White,
         false},
    };
    for (const LabelSpec& spec : labels) {
        auto* label = new Label(picMain);
        label->setObjectName(QString::fromLatin1(spec.name));
        place(label, spec.left, spec.top, spec.width, spec.height);
        label->setText(QString::fromUtf8(spec.text));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A transparent label lets the banner behind it show through; the others paint their own
        // black background.
        label->setAutoFillBackground(!spec.transparent);
        colour(label, spec.background, spec.text_colour);
        if (spec.bold)
            label->setFont(windowFont(true));
        this->*spec.member = label;
    }
    // The table leaves this text empty, and it is filled in here from the program's version.
    lblVersionValue->setText(KrellixVersion);
    // Matches the two boxes that start without a tick. While disabled, these labels use the
    // disabled colour set by colour(), so they show in grey instead of red.
    lblConfigFile->setEnabled(false);
    lblExecAtTime->setEnabled(false);

    // Each caption-less box is named by the label beside it.
    lblFullscreen->describe(chkFullscreen);
    lblShow2dObjects->describe(chkShow2dObjects);
    lblShowNameTags->describe(chkShowNameTags);
    lblShowDynCounter->describe(chkShowDynCounter);
    lblConfigFileCap->describe(chkConfigFile);
    lblExecAtTimeCap->describe(chkExecAtTime);
}

void FrmMain::createBindBoxes()
{
    txtBindKey = new QLineEdit(QStringLiteral("x"), picMain);
    txtBindKey->setObjectName(QStringLiteral("txtBindKey"));
    // The box has no label tied to it, so its name for screen readers is given directly.
    txtBindKey->setAccessibleName(QStringLiteral("Bind"));
    place(txtBindKey, 300, 3765, 375, 285);
    txtTimeMS = new QLineEdit(QStringLiteral("0000000000"), picMain);
    txtTimeMS->setObjectName(QStringLiteral("txtTimeMS"));
    txtTimeMS->setAccessibleName(QStringLiteral("Timecode (ms)"));
    place(txtTimeMS, 870, 3780, 1455, 285);
    for (QLineEdit* box : {txtBindKey, txtTimeMS}) {
        colour(box, DarkGrey, Grey);
        box->setFont(windowFont(true));
        box->setFrame(false);
    }
}

void FrmMain::createDemoTree()
{
    // The tree and the launch button lie above picMain.
    tvwDemos = new TreeView(this);
    tvwDemos->setObjectName(QStringLiteral("tvwDemos"));
    tvwDemos->setGeometry(TreeStart);
    tvwDemos->setFont(windowFont(false));
    tvwDemos->setAccessibleName(QStringLiteral("Demos"));
    connect(tvwDemos, &TreeView::NodeClick, this, &FrmMain::tvwDemos_NodeClick);
    connect(tvwDemos, &TreeView::SelectionMovedByKeyboard, this,
            &FrmMain::tvwDemos_SelectionMovedByKeyboard);
    // The handler notes button and position, which the double click and the popup menu read later:
    // only a left double click launches a demo.
    connect(tvwDemos, &TreeView::MouseDown, this, &FrmMain::tvwDemos_MouseDown);
    connect(tvwDemos, &TreeView::DblClick, this, &FrmMain::tvwDemos_DblClick);
    connect(tvwDemos, &TreeView::KeyDown, this, &FrmMain::tvwDemos_KeyDown);
    connect(tvwDemos, &TreeView::AfterLabelEdit, this, &FrmMain::tvwDemos_AfterLabelEdit);
}

void FrmMain::createStartButton()
{
    cmdStartDemo = new QPushButton(QStringLiteral("Lancer la demo"), this);
    cmdStartDemo->setObjectName(QStringLiteral("cmdStartDemo"));
    cmdStartDemo->setGeometry(ButtonStart);
    cmdStartDemo->setFont(windowFont(true));
    cmdStartDemo->setAutoDefault(false);
    cmdStartDemo->setDefault(false);
    connect(cmdStartDemo, &QPushButton::clicked, this, &FrmMain::cmdStartDemo_Click);
}

void FrmMain::createEventsPanel()
{
    // Shown only in the enlarged window, below the tree; it follows the tree's current item.
    splDemos = new QSplitter(Qt::Vertical, this);
    splDemos->setObjectName(QStringLiteral("splDemos"));
    splDemos->setChildrenCollapsible(false);
    splDemos->setHandleWidth(PanelGap);
    treeSlot_ = new TreeSlot([this] { placeTreeInSplitter(); }, splDemos);
    treeSlot_->setMinimumHeight(EventsPanelFromHeight / 2);
    pnlDemoEvents = new DemoEventsPanel(game::windowSettingsFile(), services_.eventsLoader(),
                                        dialogs_, splDemos);
    splDemos->addWidget(treeSlot_);
    splDemos->addWidget(pnlDemoEvents);
    // Three fifths for the tree until the user drags the splitter, which is remembered.
    splDemos->setSizes({3 * EventsPanelFromHeight, 2 * EventsPanelFromHeight});
    splDemos->stackUnder(tvwDemos);
    splDemos->hide();
    connect(tvwDemos->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const TreeNode node = tvwDemos->selectedNode();
        const QString path = node && node.isDemo() ? itemFullPath(node) : QString();
        // Which file it is, so that a rename from outside keeps it current.
        currentFile_ =
            path.isEmpty() ? std::nullopt : library::fileStampOf(platform::encodeSystemText(path));
        currentName_ = path.isEmpty() ? QString() : node.Text();
        pnlDemoEvents->showDemo(path);
        timeCodeFollowsDemo();
    });
    connect(pnlDemoEvents, &DemoEventsPanel::timeCodeChosen, this, &FrmMain::eventsTimeCodeChosen);
    connect(txtTimeMS, &QLineEdit::textEdited, this, &FrmMain::timeCodeEdited);
    connect(pnlDemoEvents, &DemoEventsPanel::watchRequested, this,
            &FrmMain::pnlDemoEvents_WatchRequested);
    connect(&services_.replayCutRunner(), &cut::DemoCutRunner::cutsFinished, this,
            &FrmMain::replayCutRunner_Finished);
    connect(pnlDemoEvents, &DemoEventsPanel::cutRequested, this,
            &FrmMain::pnlDemoEvents_CutRequested);
    connect(&services_.cutRunner(), &cut::DemoCutRunner::finished, this,
            &FrmMain::cutRunner_Finished);
}

void FrmMain::placeTreeInSplitter()
{
    if (splDemos->isVisible())
        tvwDemos->setGeometry(treeSlot_->geometry().translated(splDemos->pos()));
}

void FrmMain::createSearchBar()
{
    // Above the tree in the enlarged window; at the start size over the tree's last line, and
    // only while searching.
    barLibrarySearch = new LibrarySearchBar(*tvwDemos, services_, game::windowSettingsFile(), this);
    barLibrarySearch->setFont(windowFont(false));
    barLibrarySearch->hide();
    connect(barLibrarySearch, &LibrarySearchBar::narrowed, this, &FrmMain::searchNarrowed);
    connect(barLibrarySearch, &LibrarySearchBar::leftForTree, tvwDemos, &TreeView::SetFocus);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, barLibrarySearch, &LibrarySearchBar::startSearch);
}

void FrmMain::createMenu()
{
    // mnuFile never shows as a menu bar; its entries are the tree's popup menu.
    mnuFile = new QMenu(QStringLiteral("Fichier"), this);
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    struct Entry
    {
        QAction* FrmMain::*member;
        const char* name;
        const char* caption;
        void (FrmMain::*handler)();
    };
    // The rows are in menu order. One without caption and handler becomes a separator. The actions
    // are kept in fields because showContextMenu hides some of them, depending on whether a demo
    // or a folder was clicked.
    static const Entry entries[] = {
        {&FrmMain::mnuExplore, "mnuExplore", "Explorer", &FrmMain::mnuExplore_Click},
        {&FrmMain::mnuExecute, "mnuExecute", "Executer", &FrmMain::mnuExecute_Click},
        {&FrmMain::mnuReload, "mnuReload", "Recharger", &FrmMain::mnuReload_Click},
        {&FrmMain::mnuSep1, "mnuSep1", nullptr, nullptr},
        {&FrmMain::mnuRename, "mnuRename", "Renommer", &FrmMain::mnuRename_Click},
        {&FrmMain::mnuDuplicate, "mnuDuplicate", "Dupliquer", &FrmMain::mnuDuplicate_Click},
        {&FrmMain::mnuDelete, "mnuDelete", "Supprimer", &FrmMain::mnuDelete_Click},
        {&FrmMain::mnuSep2, "mnuSep2", nullptr, nullptr},
        {&FrmMain::mnuNotes, "mnuNotes", "Notes", &FrmMain::mnuNotes_Click},
    };
    for (const Entry& entry : entries) {
        QAction* action = entry.caption ? mnuFile->addAction(QString::fromUtf8(entry.caption))
                                        : mnuFile->addSeparator();
        action->setObjectName(QString::fromLatin1(entry.name));
        if (entry.handler)
            connect(action, &QAction::triggered, this, entry.handler);
        this->*entry.member = action;
    }
}

void FrmMain::applyTabOrder()
{
    // Focus follows the design's tab order; controls that take no focus are left out.
    const QList<QWidget*> order = {
        cmdStartDemo,  chkFullscreen, chkShow2dObjects, chkShowNameTags, chkShowDynCounter,
        chkConfigFile, chkExecAtTime, txtBindKey,       tvwDemos,        txtTimeMS};
    // The pairs must be linked from front to back, because each call places the second widget
    // right after the first.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The window is not shown yet; Qt remembers the button and gives it the focus once the window
    // becomes active.
    cmdStartDemo->setFocus(Qt::OtherFocusReason);
}

void FrmMain::closeEvent(QCloseEvent* event)
{
    if (!unloaded_) {
        unloaded_ = true;
        int cancel = 0;
        Form_Unload(cancel);
        // What is still being read is no longer needed; what was read stays in the cache.
        treeDetails_->cancel();
        services_.eventsLoader().cancel();
        if (isVisible())
            saveWindowState();
    }
    event->accept();
}

void FrmMain::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize grown = size() - StartSize;
    QRect treeArea = TreeStart.adjusted(0, 0, grown.width(), grown.height());
    const bool enlarged = grown.width() > 0 || grown.height() > 0;
    const int barHeight = barLibrarySearch->sizeHint().height();
    if (enlarged) {
        barLibrarySearch->setGeometry(treeArea.adjusted(0, 0, 0, barHeight - treeArea.height()));
        treeArea.setTop(treeArea.top() + barHeight + PanelGap);
    } else {
        barLibrarySearch->setGeometry(treeArea.adjusted(0, treeArea.height() - barHeight, 0, 0));
    }
    barLibrarySearch->setPinned(enlarged);
    // The banner's grey band ends where the search and the tree begin: behind the search box it
    // would show above and below it, and stop halfway along.
    const int bannerWidth = enlarged ? TreeStart.left() : banner_.width();
    if (picMain->pixmap().width() != bannerWidth)
        picMain->setPixmap(banner_.copy(0, 0, bannerWidth, banner_.height()));
    // The events of the selected demo take the lower part of a window enlarged both ways.
    const bool eventsShown = grown.width() > 0 && grown.height() >= EventsPanelFromHeight;
    // The players of the library, when shown, take the right of the tree and the events.
    splDemos->setGeometry(eventsShown ? placePlayersPane(treeArea) : treeArea);
    splDemos->setVisible(eventsShown);
    pnlPlayers->setVisible(eventsShown && playersShown_);
    if (eventsShown)
        placeTreeInSplitter();
    else
        tvwDemos->setGeometry(treeArea);
    cmdStartDemo->setGeometry(
        ButtonStart.translated(0, grown.height()).adjusted(0, 0, grown.width(), 0));
    tvwDemos->showDetailColumns(grown.width() > 0);
}

} // namespace krellix
