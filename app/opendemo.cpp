#include "app/events/demoeventspanel.h"
#include "app/frmmain.h"
#include "app/search/librarysearchbar.h"

#include "core/demo/demodetails.h"
#include "core/dialogs.h"
#include "core/game/filelocations.h"
#include "core/library/freename.h"
#include "core/library/incomingdemo.h"
#include "core/platform/systemtext.h"
#include "sys/fileops.h"
#include "toolkit/treeview.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include <cerrno>

namespace krellix {

namespace {

// How a demo from outside the demo folder is taken in, when the user asked for the same
// every time.
const QString TakeInKey = QStringLiteral("Open/takeIn");
const QString TakeInCopy = QStringLiteral("copy");
const QString TakeInMove = QStringLiteral("move");

// What a second start hands over: this word, then the file.
const QByteArray OpenWord = "open";

// The window's least size when it opens a demo: the panel shows the demo's events.
const QSize OpenedGrowth(400, 300);
// How often a file handed over while the user is busy (a question open, a name being
// edited) is tried again.
constexpr int BusyRetryMs = 250;

} // namespace

void FrmMain::setStartFile(const QString& path, bool askAgain)
{
    // Relative to where this start was made, not to where the running instance was.
    startFile_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // Forgotten at once, for whichever instance takes the file in.
    if (askAgain)
        QSettings(game::windowSettingsFile(), QSettings::IniFormat).remove(TakeInKey);
}

bool FrmMain::handStartFileOver()
{
    return !startFile_.isEmpty() &&
           InstanceChannel::send({OpenWord, platform::encodeSystemText(startFile_)});
}

void FrmMain::serveSecondStarts()
{
    channel_.listen();
    connect(&channel_, &InstanceChannel::received, this, [this](const QList<QByteArray>& words) {
        if (words.size() >= 2 && words[0] == OpenWord)
            openWhenFree(platform::decodeSystemText(words[1]));
    });
    if (!startFile_.isEmpty())
        QTimer::singleShot(0, this, [this] { openDemoFile(startFile_); });
}

void FrmMain::openWhenFree(const QString& path)
{
    // A question of its own, or a tree rebuilt under a name being edited, would upset what
    // the user is doing: the file waits until that is done.
    if (isUserBusy()) {
        QTimer::singleShot(BusyRetryMs, this, [this, path] { openWhenFree(path); });
        return;
    }
    openDemoFile(path);
}

void FrmMain::openDemoFile(const QString& path)
{
    // Another program asked for the window: it comes forward, as it was before.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();

    const QString shown = QDir::toNativeSeparators(path);
    const QString* fault = nullptr;
    switch (library::examineIncoming(path)) {
    case library::IncomingFile::Demo:
        break;
    case library::IncomingFile::Missing:
        fault = &texts_.errOpenMissing;
        break;
    case library::IncomingFile::Folder:
        fault = &texts_.errOpenFolder;
        break;
    case library::IncomingFile::NotADemo:
        fault = &texts_.errOpenNotDemo;
        break;
    case library::IncomingFile::Unreadable:
        fault = &texts_.errOpenUnreadable;
        break;
    }
    // A demo's name is not enough: a text file or an empty one under it is no recording.
    if (!fault && !demo::readDemoDetails(platform::encodeSystemText(path)).known)
        fault = &texts_.errOpenNotRecording;
    if (fault) {
        dialogs_.messageBox(fault->arg(shown), MB_ICONWARNING, productTitle(texts_.itmOpenDemo));
        return;
    }
    QString relativePath = library::pathInDemoFolder(DemoFolder_, path);
    if (relativePath.isEmpty()) {
        // The same download opened again is the demo it became, wherever it went since.
        const library::DemoLibrary& library = tvwDemos->library();
        if (const qint32 same = library::sameDemoIn(library, path); same >= 0) {
            relativePath = library.relativePath(same);
            showOpenedDemo(relativePath);
            dialogs_.messageBox(
                texts_.itmAlreadyInLibrary.arg(shown, QDir::toNativeSeparators(relativePath)),
                MB_ICONINFORMATION, productTitle(texts_.itmOpenDemo));
            return;
        }
        relativePath = takeIntoDemoFolder(path);
    }
    if (relativePath.isEmpty())
        return;
    showOpenedDemo(relativePath);
}

QString FrmMain::takeIntoDemoFolder(const QString& path)
{
    QSettings settings(game::windowSettingsFile(), QSettings::IniFormat);
    const QString kept = settings.value(TakeInKey).toString();
    bool copy = kept == TakeInCopy;
    if (!copy && kept != TakeInMove) {
        const ChoiceAnswer answer =
            dialogs_.askChoice({texts_.itmTakeIn.arg(QDir::toNativeSeparators(path),
                                                     QDir::toNativeSeparators(DemoFolder_)),
                                productTitle(texts_.itmOpenDemo),
                                {texts_.itmTakeInCopy, texts_.itmTakeInMove},
                                texts_.itmTakeInCancel,
                                texts_.itmTakeInKeep});
        if (answer.choice < 0)
            return {};
        copy = answer.choice == 0;
        if (answer.kept)
            settings.setValue(TakeInKey, copy ? TakeInCopy : TakeInMove);
    }

    // Into the top of the demo folder, under a name of its own there: nothing is replaced.
    QDir().mkpath(DemoFolder_);
    const QString name = library::freeNameIn(DemoFolder_, QFileInfo(path).fileName());
    const QString target = DemoFolder_ + u'/' + name;
    if (copy)
        return CopyPath(path, target, 0, &dialogs_) ? name : QString(); // the shell tells why
    if (RenamePath(path, target, 0, &dialogs_))
        return name;
    // On another disk a move is a copy whose original goes once the copy is whole.
    if (errno == EXDEV && CopyPath(path, target, 0, &dialogs_)) {
        DeletePath(path, FOF_NOCONFIRMATION, nullptr);
        return name;
    }
    dialogs_.messageBox(
        texts_.errTakeIn.arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(DemoFolder_)),
        MB_ICONWARNING, productTitle(texts_.itmError));
    return {};
}

void FrmMain::showOpenedDemo(const QString& relativePath)
{
    // A search that leaves the demo out gives way to the whole tree.
    if (!DLSelectItem(relativePath) && tvwDemos->isNarrowed()) {
        barLibrarySearch->clearSearch();
        DLSelectItem(relativePath);
    }
    // A demo just taken in, or one the tree has not caught up with yet: the tree shows it
    // where the user left it, as when another program adds a demo.
    if (!CurrentNode_ || CurrentNode_.FullPath() != relativePath) {
        listAgainInPlace();
        DLSelectItem(relativePath);
    }
    if (!pnlDemoEvents->isVisible()) {
        resize(size().expandedTo(minimumSize() + OpenedGrowth));
        fitIntoScreen();
    }
}

} // namespace krellix
