/*
 * Carries the window's size, the splitter position and the tree's sort order from one session to
 * the next in an INI file, and holds the window inside its screen's available area. Restoring and
 * saving share their keys, so a key renamed in one must be renamed in the other. The fitting runs
 * on restore, again on a show that the program asked for, and once more on the first move after
 * that show, which placing_ lets through.
 */
#include "app/frmmain.h"

#include "app/events/demoeventspanel.h"
#include "core/game/filelocations.h"
#include "toolkit/demotreemodel.h"
#include "toolkit/treeview.h"

#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QSplitter>

#include <algorithm>

namespace krellix {

void FrmMain::restoreWindowState()
{
    const QSettings settings(game::windowSettingsFile(), QSettings::IniFormat);
    const QSize size = settings.value(QStringLiteral("Window/size")).toSize();
    // Without a kept size the value converts to an invalid QSize, and the window stays as it is.
    if (size.isValid()) {
        resize(size.expandedTo(minimumSize()));
        fitIntoScreen();
    }
    splDemos->restoreState(settings.value(QStringLiteral("Window/treeAndEvents")).toByteArray());
    // The default of -1 fails the range check below, as does a column the tree does not have: the
    // tree's sort is then left alone.
    const int column = settings.value(QStringLiteral("Details/sortColumn"), -1).toInt();
    const int order = settings.value(QStringLiteral("Details/sortOrder")).toInt();
    if (column >= 0 && column < DemoTreeColumnCount)
        tvwDemos->setDemoSort(column, order == Qt::DescendingOrder ? Qt::DescendingOrder
                                                                   : Qt::AscendingOrder);
}

// A size kept from a larger screen, or at a smaller scale, never puts the launch button below
// the screen's edge. Before the window manager has framed and placed the window, only the
// window itself is known: it is fitted again once placed.
void FrmMain::fitIntoScreen()
{
    const QScreen* shownOn = screen();
    if (!shownOn)
        return;
    const QRect available = shownOn->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    // With 1080 pixels available and a frame adding 30, a height of 1200 becomes 1050. The minimum
    // is applied last, so it wins on a screen too small for it.
    const QSize fitting = size().boundedTo(available.size() - frame).expandedTo(minimumSize());
    if (fitting != size())
        resize(fitting);
    if (!isVisible())
        return;
    QRect outer = frameGeometry();
    outer.moveRight(std::min(outer.right(), available.right()));
    outer.moveBottom(std::min(outer.bottom(), available.bottom()));
    // Left and top come after right and bottom: a window larger than the area keeps its top left
    // corner in view.
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    if (outer.topLeft() != frameGeometry().topLeft())
        move(outer.topLeft());
}

void FrmMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    fitIntoScreen();
    placing_ = true;
}

void FrmMain::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (!placing_)
        return;
    // Cleared before fitting, whose own move() would otherwise lead back here to fit again.
    placing_ = false;
    fitIntoScreen();
}

void FrmMain::saveWindowState() const
{
    QSettings settings(game::windowSettingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Window/size"), size());
    settings.setValue(QStringLiteral("Window/treeAndEvents"), splDemos->saveState());
    pnlDemoEvents->saveLayout();
    settings.setValue(QStringLiteral("Details/sortColumn"), tvwDemos->demoSortColumn());
    settings.setValue(QStringLiteral("Details/sortOrder"), int(tvwDemos->demoSortOrder()));
}

} // namespace krellix
