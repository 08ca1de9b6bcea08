#include "app/frmmain.h"
#include "core/messagetexts.h"

#include "core/dialogs.h"
#include "core/game/launchconfig.h"
#include "core/platform/systemtext.h"
#include "sys/commondialogs.h"

#include <QDir>
#include <QLineEdit>

namespace krellix {

namespace {

constexpr int ConfigDialogFlags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;

// One filter entry showing *.cfg files: description and pattern, each ended by a NUL.
QString configFilter(const QString& description)
{
    const QChar nul(0);
    return description + nul + QStringLiteral("*.cfg") + nul;
}

// The name a label shows for a chosen file: the part after the last "/", without the NUL.
QString shownFileName(const QString& chosenPath)
{
    const QString path = platform::TrimAtNul(chosenPath);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace

void FrmMain::chkShow2dObjects_Click()
{
    // Name tags and the dynamite counter only mean something with the overlay drawn.
    const int value = chkShow2dObjects->Value();
    for (CheckBox* dependent : {chkShowNameTags, chkShowDynCounter}) {
        dependent->setEnabled(value == 1);
        dependent->setValue(value);
    }
}

void FrmMain::chkConfigFile_Click()
{
    if (chkConfigFile->Value() == 1) {
        ConfigFilePath_ = OpenFileDialog(texts_.actChooseConfig, configFilter(texts_.itmConfig),
                                         ConfigDialogFlags, QDir::currentPath(), dialogs_);
        if (!ConfigFilePath_.isEmpty()) {
            lblConfigFile->setEnabled(true);
            lblConfigFile->setCaption(shownFileName(ConfigFilePath_));
            return;
        }
        lblConfigFile->setEnabled(false);
        lblConfigFile->setCaption(texts_.itmNone);
        // Runs this handler again with the box clear, which resets the rest.
        chkConfigFile->setValue(0);
        return;
    }
    ConfigFilePath_.clear();
    lblConfigFile->setEnabled(false);
    lblConfigFile->setCaption(texts_.itmNone);
}

void FrmMain::chkExecAtTime_Click()
{
    if (chkExecAtTime->Value() == 1) {
        ExecAtTimeConfigPath_ =
            OpenFileDialog(texts_.actChooseConfigETpro, configFilter(texts_.itmConfig),
                           ConfigDialogFlags, game_.homePath(), dialogs_);
        if (ExecAtTimeConfigPath_.isEmpty()) {
            chkExecAtTime->setValue(0); // runs the "cleared" branch below
            return;
        }
        // The game only finds the config below one of its own folders; the bound command
        // must also stay one command when the key runs it.
        const bool inGameFolder = ExecAtTimeConfigPath_.contains(game::ModFolderName) ||
                                  ExecAtTimeConfigPath_.contains(game::BaseFolderName);
        if (inGameFolder && game::isSafeExecAtTimeReference(execAtTimeConfigReference())) {
            SetExecAtTimeControls(true, shownFileName(ExecAtTimeConfigPath_));
            return;
        }
        dialogs_.messageBox(texts_.errFileLocation, MB_ICONINFORMATION, ProductTitle);
        chkExecAtTime->setValue(0); // runs the "cleared" branch below
        return;
    }
    SetExecAtTimeControls(false, QString());
    ExecAtTimeConfigPath_.clear();
}

void FrmMain::SetExecAtTimeControls(bool enabled, QString caption)
{
    if (caption.isEmpty())
        caption = texts_.itmNone;
    lblExecAtTime->setEnabled(enabled);
    lblExecAtTime->setCaption(caption);
    // The key and time code keep their texts while hidden.
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblBindCap, txtBindKey, lblTimeCodeCap, txtTimeMS})
        control->setVisible(enabled);
}

QString FrmMain::execAtTimeConfigReference() const
{
    return game::execAtTimeReference(game_.configRootOf(platform::TrimAtNul(ExecAtTimeConfigPath_)),
                                     ExecAtTimeConfigPath_);
}

void FrmMain::eventsTimeCodeChosen(qint64 serverTime)
{
    txtTimeMS->setText(QString::number(serverTime));
    timeCodeIsShownDemos();
}

void FrmMain::timeCodeEdited()
{
    // Once moments are chosen in the events, what the user types is for the demo shown too.
    if (timeCodeFollows_)
        timeCodeIsShownDemos();
}

void FrmMain::timeCodeIsShownDemos()
{
    // Without a file (gone meanwhile) the moment belongs to no demo, as a typed one.
    if (!currentFile_)
        return;
    timeCodeFollows_ = true;
    timeCodeDemo_ = MomentDemo(currentFile_->inode, currentFile_->modifiedNs);
    timeCodeDemoName_ = currentName_;
    txtTimeMS->setPlaceholderText(QString());
    txtTimeMS->setToolTip(QString());
}

void FrmMain::timeCodeFollowsDemo()
{
    // Until a moment is chosen the time code is the user's alone; a folder, or nothing,
    // cannot be played: the time code waits for the next demo.
    if (!timeCodeFollows_ || !currentFile_)
        return;
    const MomentDemo shown(currentFile_->inode, currentFile_->modifiedNs);
    if (timeCodeDemo_ == shown)
        return;
    if (timeCodeDemo_) {
        // Kept for its demo as the user left it, and shown again with it.
        const QString held = txtTimeMS->text();
        txtTimeMS->clear();
        if (!held.isEmpty()) {
            chosenMoments_.insert(*timeCodeDemo_, held);
            txtTimeMS->setPlaceholderText(texts_.itmTimeCodeCleared);
            txtTimeMS->setToolTip(texts_.itmTimeCodeOtherDemo.arg(timeCodeDemoName_));
        }
        timeCodeDemo_.reset();
    }
    if (const auto kept = chosenMoments_.constFind(shown); kept != chosenMoments_.cend()) {
        txtTimeMS->setText(*kept);
        chosenMoments_.erase(kept);
    }
    // A time code typed while no demo was shown is for this one.
    if (!txtTimeMS->text().isEmpty())
        timeCodeIsShownDemos();
}

QString FrmMain::BuildExecAtTimeBind() const
{
    return game::execAtTimeBindLine(txtBindKey->text(), txtTimeMS->text(),
                                    execAtTimeConfigReference());
}

} // namespace krellix
