#include "app/frmmain.h"

#include "core/game/filelocations.h"
#include "toolkit/demotreemodel.h"
#include "toolkit/treeview.h"

#include <QScreen>
#include <QSettings>

namespace krellix {

void FrmMain::restoreWindowState()
{
    const QSettings settings(game::windowSettingsFile(), QSettings::IniFormat);
    QSize size = settings.value(QStringLiteral("Window/size")).toSize();
    if (size.isValid()) {
        if (screen())
            size = size.boundedTo(screen()->availableGeometry().size());
        resize(size.expandedTo(minimumSize()));
    }
    const int column = settings.value(QStringLiteral("Details/sortColumn"), -1).toInt();
    const int order = settings.value(QStringLiteral("Details/sortOrder")).toInt();
    if (column >= 0 && column < DemoTreeColumnCount)
        tvwDemos->setDemoSort(column, order == Qt::DescendingOrder ? Qt::DescendingOrder
                                                                   : Qt::AscendingOrder);
}

void FrmMain::saveWindowState() const
{
    QSettings settings(game::windowSettingsFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Window/size"), size());
    settings.setValue(QStringLiteral("Details/sortColumn"), tvwDemos->demoSortColumn());
    settings.setValue(QStringLiteral("Details/sortOrder"), int(tvwDemos->demoSortOrder()));
}

} // namespace krellix
