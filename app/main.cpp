#include "app/frmmain.h"
#include "app/libraryservices.h"
#include "core/game/filelocations.h"
#include "core/platform/homefolder.h"
#include "core/platform/memorysettings.h"
#include "core/platform/systemtext.h"
#include "core/store/detailscache.h"
#include "core/version.h"
#include "toolkit/focusmarkstyle.h"
#include "toolkit/qtdialogs.h"
#include "toolkit/qttranslations.h"

#include <QApplication>
#include <QCommandLineParser>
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
    QApplication::setStyle(new krellix::FocusMarkStyle);
    QApplication::setApplicationName(QStringLiteral("Krellix"));
    QApplication::setApplicationVersion(krellix::KrellixVersion);
    // The installed desktop entry's id: Wayland links the window to its menu entry by it.
    QApplication::setDesktopFileName(QStringLiteral("io.github.krellix.Krellix"));
    QCommandLineParser arguments;
    arguments.setApplicationDescription(
        QStringLiteral("Browse, annotate and play recorded Enemy Territory matches."));
    arguments.addHelpOption();
    arguments.addVersionOption();
    const QCommandLineOption askAgain(
        QStringLiteral("ask"),
        QStringLiteral("Ask again whether a demo from outside the demo folder is copied or moved "
                       "into it."));
    arguments.addOption(askAgain);
    arguments.addPositionalArgument(
        QStringLiteral("file"),
        QStringLiteral("A demo to show, copied or moved into the demo folder when it lies "
                       "elsewhere; a running Krellix shows it."),
        QStringLiteral("[file]"));
    // "-name" is one option, never the letters of several: a file's name that starts with a
    // dash would else be taken for options it happens to spell, "h" for the help among them.
    arguments.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    if (!arguments.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr,
                     "krellix: %s\nA file whose name starts with a dash is named after --, as in "
                     "krellix -- -match.dm_84, or as ./-match.dm_84. See krellix --help.\n",
                     qPrintable(arguments.errorText()));
        return 2;
    }
    if (arguments.isSet(QStringLiteral("help")))
        arguments.showHelp();
    if (arguments.isSet(QStringLiteral("version")))
        arguments.showVersion();

    // Qt's own buttons and dialog titles follow the desktop's language as the installed
    // language files do.
    krellix::installQtTranslations(krellix::game::desktopLanguage(
        krellix::game::desktopLanguages(QLocale::system().uiLanguages())));
    krellix::QtDialogs dialogs;
    // Made before the window and ended after it: the window observes them.
    krellix::LibraryServices services(krellix::store::detailsCacheFolder());
    krellix::FrmMain window(QCoreApplication::applicationDirPath(), dialogs, services);
    dialogs.setOwner(&window);
    window.setStartFile(arguments.positionalArguments().value(0), arguments.isSet(askAgain));
    switch (window.Form_Load()) {
    case krellix::FrmMain::LoadResult::Running:
        break;
    case krellix::FrmMain::LoadResult::HandedOver:
        return 0;
    default:
        return 1;
    }
    window.show();
    return app.exec();
}
