#include "app/frmmain.h"
#include "app/libraryservices.h"
#include "core/game/filelocations.h"
#include "core/platform/homefolder.h"
#include "core/platform/memorysettings.h"
#include "core/platform/systemtext.h"
#include "core/store/detailscache.h"
#include "toolkit/qtdialogs.h"
#include "toolkit/qttranslations.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>

int main(int argc, char** argv)
{
    krellix::platform::tuneAllocator();
    const bool hasDisplay = !qEnvironmentVariableIsEmpty("DISPLAY") ||
                            !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                            !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
    if (!hasDisplay) {
        std::fputs("Krellix needs a graphical display; none was found (try: xvfb-run ./run).\n",
                   stderr);
        return 1;
    }

    // Qt finds the config folder from HOME, which a service or `env -i` may leave unset.
    if (const QString home = krellix::platform::homeFolder();
        qEnvironmentVariableIsEmpty("HOME") && !home.isEmpty())
        qputenv("HOME", krellix::platform::encodeSystemText(home));

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Krellix"));
    // The installed desktop entry's id: Wayland links the window to its menu entry by it.
    QApplication::setDesktopFileName(QStringLiteral("io.github.krellix.Krellix"));
    // Qt's own buttons and dialog titles follow the desktop's language as the installed
    // language files do.
    krellix::installQtTranslations(krellix::game::desktopLanguage(
        krellix::game::desktopLanguages(QLocale::system().uiLanguages())));
    krellix::QtDialogs dialogs;
    // Made before the window and ended after it: the window observes them.
    krellix::LibraryServices services(krellix::store::detailsCacheFolder());
    krellix::FrmMain window(QCoreApplication::applicationDirPath(), dialogs, services);
    dialogs.setOwner(&window);
    if (window.Form_Load() != krellix::FrmMain::LoadResult::Running)
        return 1;
    window.show();
    return app.exec();
}
