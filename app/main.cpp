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
#include <optional>

namespace {

bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// What Krellix was started with: a file to show, or the end of the start.
struct StartArguments
{
    QString file;
    bool askAgain = false;
    std::optional<int> exitCode; // the start ends here, with this code
};

StartArguments endOfStart(int exitCode)
{
    StartArguments ended;
    ended.exitCode = exitCode;
    return ended;
}

// Reads the program's arguments once the application exists. The help and the version are
// printed and end the start; an option nobody knows ends it with exit code 2 and why.
StartArguments readArguments()
{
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
        return endOfStart(2);
    }
    if (arguments.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(arguments.helpText()), stdout);
        return endOfStart(0);
    }
    if (arguments.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
                    qPrintable(QCoreApplication::applicationVersion()));
        return endOfStart(0);
    }
    return {arguments.positionalArguments().value(0), arguments.isSet(askAgain), {}};
}

// Without a display the help and the version are still given; anything else is refused.
int refuseWithoutDisplay(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    if (const StartArguments arguments = readArguments(); arguments.exitCode)
        return *arguments.exitCode;
    std::fprintf(stderr,
                 "Krellix needs a graphical display and found none: neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set. Start it in a desktop session, or under Xvfb: "
                 "xvfb-run -a %s\n",
                 argc > 0 ? argv[0] : "krellix");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    krellix::platform::tuneAllocator();
    QCoreApplication::setApplicationName(QStringLiteral("Krellix"));
    QCoreApplication::setApplicationVersion(krellix::KrellixVersion);
    if (!hasDisplay())
        return refuseWithoutDisplay(argc, argv);

    // Qt finds the config folder from HOME, which a service or `env -i` may leave unset.
    if (const QString home = krellix::platform::homeFolder();
        qEnvironmentVariableIsEmpty("HOME") && !home.isEmpty())
        qputenv("HOME", krellix::platform::encodeSystemText(home));

    QApplication app(argc, argv);
    QApplication::setStyle(new krellix::FocusMarkStyle);
    // The installed desktop entry's id: Wayland links the window to its menu entry by it.
    QApplication::setDesktopFileName(QStringLiteral("io.github.krellix.Krellix"));
    const StartArguments arguments = readArguments();
    if (arguments.exitCode)
        return *arguments.exitCode;

    // Qt's own buttons and dialog titles follow the desktop's language as the installed
    // language files do.
    krellix::installQtTranslations(krellix::game::desktopLanguage(
        krellix::game::desktopLanguages(QLocale::system().uiLanguages())));
    krellix::QtDialogs dialogs;
    // Made before the window and ended after it: the window observes them.
    krellix::LibraryServices services(krellix::store::detailsCacheFolder());
    krellix::FrmMain window(QCoreApplication::applicationDirPath(), dialogs, services);
    dialogs.setOwner(&window);
    window.setStartFile(arguments.file, arguments.askAgain);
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
