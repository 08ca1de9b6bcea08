#include "sys/commondialogs.h"
#include "core/dialogs.h"
#include "core/platform/systemtext.h"

#include <QDir>
#include <QFileInfo>

namespace krellix {

namespace {

// What the folder browser was last asked for; the next call overwrites it.
QString BrowseInitialFolder;
QString BrowseIconName; // the browser shows the application's own window icon
int BrowseFlags = 0;

} // namespace

// The whole file system hangs below "/": the drives (CSIDL_DRIVES) and the desktop alike.
QString BrowseForFolder(const QString& title, const QString& initialFolder, int /*rootFolder*/,
                        int flags, Dialogs& owner, const QString& iconName)
{
    BrowseInitialFolder = initialFolder;
    BrowseIconName = iconName;
    BrowseFlags = flags;

    const std::optional<QString> chosen = owner.browseForFolder(FolderBrowseRequest{
        title, BrowseInitialFolder, QStringLiteral("/"), BrowseFlags | BIF_STATUSTEXT});
    if (!chosen)
        return QStringLiteral("cancel");
    return platform::TrimAtNul(*chosen);
}

QString OpenFileDialog(const QString& title, const QString& filter, int flags,
                       const QString& initialDirectory, Dialogs& owner)
{
    // The filter is pairs of description and pattern, each ended by a NUL; the first pair
    // is the one offered.
    const QChar nul(0);
    const QString chosen = owner.openFile(OpenFileRequest{
        title, filter.section(nul, 0, 0), filter.section(nul, 1, 1), initialDirectory, flags});
    if (chosen.isEmpty())
        return {};
    // The next dialog opens where the user last found a file.
    QDir::setCurrent(QFileInfo(chosen).absolutePath());
    return chosen + nul;
}

} // namespace krellix
