/*
 * Starts the main window for a benchmark and drives it directly: paints and key presses are done
 * when the call returns. A question from the program is refused at once and noted in a flag that
 * startWindow() checks after loading; nothing here clears it, so it also fails a later start with
 * the same dialogs.
 */
#include "bench/benchwindow.h"

#include "app/libraryservices.h"
#include "core/store/detailscache.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace krellix::bench {

QString RefusingDialogs::inputBox(const QString&, const QString&, const QString&)
{
    asked = true;
    return {};
}

std::optional<QString> RefusingDialogs::browseForFolder(const FolderBrowseRequest&)
{
    asked = true;
    return std::nullopt;
}

QString RefusingDialogs::openFile(const OpenFileRequest&)
{
    asked = true;
    return {};
}

ChoiceAnswer RefusingDialogs::askChoice(const ChoiceRequest&)
{
    asked = true;
    return {};
}

std::optional<cut::TimeRange> RefusingDialogs::chooseTimeRange(const TimeRangeRequest&)
{
    asked = true;
    return std::nullopt;
}

int RefusingDialogs::showMessage(const Message&)
{
    asked = true;
    return IDNO;
}

std::unique_ptr<FrmMain> startWindow(const QString& programDir, RefusingDialogs& dialogs)
{
    // The program's services as main() makes them; here they go with the window, which is
    // their only observer.
    auto* services = new LibraryServices(store::detailsCacheFolder());
    auto window = std::make_unique<FrmMain>(programDir, dialogs, *services);
    // As a child, the services are deleted by the window's QObject destructor, after FrmMain's own
    // destructor and members have finished.
    services->setParent(window.get());
    dialogs.setOwner(window.get());
    if (window->Form_Load() != FrmMain::LoadResult::Running || dialogs.asked)
        return nullptr;
    // Shown first, because repaint() does nothing on a hidden widget.
    window->show();
    paintOnce(window.get());
    return window;
}

TreeView* demoTree(FrmMain& window)
{
    return window.findChild<TreeView*>(QStringLiteral("tvwDemos"));
}

void paintOnce(QWidget* widget)
{
    widget->repaint();
}

void pressKey(QWidget* widget, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent() delivers before it returns and takes no ownership, so the events can live on the
    // stack.
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

} // namespace krellix::bench
