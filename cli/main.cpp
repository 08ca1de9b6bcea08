#include "cli/cutcommand.h"
#include "cli/demojson.h"
#include "cli/output.h"
#include "cli/positionscommand.h"
#include "cli/profilecommand.h"
#include "core/platform/systemtext.h"
#include "core/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>

#include <cstdio>

namespace {

enum ExitCode
{
    AllRead = 0,        // a recording the game stopped writing abruptly counts as read
    SomeUnreadable = 1, // a file that is no recording
    BadUsage = 2,
    SomeDamaged = 3, // read up to the damage; nothing was unreadable
};

// The positional arguments as the system gave them, and whether any option was given. The
// application's own arguments are text, which loses bytes that are not UTF-8, and a file must
// be opened by exactly the bytes it was named by. No option takes a value: every other
// argument is positional, as the parser reads them ("--" ends the options; "-" alone is
// positional).
QList<QByteArray> positionalArguments(int argc, char** argv, bool& anyOption)
{
    QList<QByteArray> positional;
    bool optionsEnded = false;
    anyOption = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!optionsEnded && argument == "--")
            optionsEnded = true;
        else if (optionsEnded || argument.size() < 2 || !argument.startsWith('-'))
            positional.append(argument);
        else
            anyOption = true;
    }
    return positional;
}

// Help, the version, an unknown option or a wrong command: the parser answers, which needs
// the application. Reading recordings does without it, so that a script that reads one small
// demo a process does not pay for starting it.
int answerWithTheParser(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("krellix-demo"));
    QCoreApplication::setApplicationVersion(krellix::KrellixVersion);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads Enemy Territory demo recordings and prints, as one JSON object a line per "
        "file,\ntheir details (info), their kills, chat lines and announcements (events), their "
        "multi-kills,\nsprees and objectives (highlights), each player's score (scores) or where "
        "every player\nstood (positions FILE... [--every MS]); a player's figures over recordings "
        "as one\nobject (profile NAME FILE...); or writes a part of one as a recording of its "
        "own\n(cut FILE FROM TO [-o OUT])."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("info, events, highlights, scores, positions, profile or cut"));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Demo recordings."),
                                 QStringLiteral("FILE..."));
    parser.process(app); // ends the process for help, the version and an unknown option
    std::fputs(qPrintable(parser.helpText()), stderr);
    return BadUsage;
}

using EventsJson = QByteArray (*)(const QString&, const krellix::demo::DemoEvents&);

} // namespace

int main(int argc, char** argv)
{
    // The cut takes times and an output file of its own, the positions a spacing: not only a
    // list of files.
    if (argc >= 2 && qstrcmp(argv[1], "cut") == 0)
        return krellix::runCut(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], "positions") == 0)
        return krellix::runPositions(argc, argv);
    bool anyOption = false;
    const QList<QByteArray> arguments = positionalArguments(argc, argv, anyOption);
    const QByteArray command = arguments.value(0);
    // The profile's first argument is the player's name, the others its files.
    if (command == "profile" && !anyOption && arguments.size() >= 3)
        return krellix::runProfile(arguments[1], arguments.mid(2));
    const QHash<QByteArray, EventsJson> readingsOfEvents = {
        {"events", &krellix::eventsJson},
        {"highlights", &krellix::highlightsJson},
        {"scores", &krellix::scoresJson},
    };
    if (anyOption || (command != "info" && !readingsOfEvents.contains(command)) ||
        arguments.size() < 2)
        return answerWithTheParser(argc, argv);

    int result = AllRead;
    for (const QByteArray& path : arguments.mid(1)) {
        const QString file = krellix::platform::decodeSystemText(path);
        if (command == "info") {
            const krellix::demo::DemoDetails details = krellix::demo::readDemoDetails(path);
            krellix::printLine(krellix::detailsJson(file, details));
            if (!details.known) {
                krellix::tellWhyUnreadable(path);
                result = SomeUnreadable;
            }
        } else {
            const krellix::demo::DemoEvents events = krellix::demo::readDemoEvents(path);
            krellix::printLine(readingsOfEvents.value(command)(file, events));
            if (!events.known()) {
                krellix::tellWhyUnreadable(path);
                result = SomeUnreadable;
            } else if (events.error == krellix::demo::DemoEventsError::Damaged) {
                krellix::tellAbout(
                    path, "damaged at byte " + QByteArray::number(events.readTo) + ", after " +
                              krellix::playTime(events.lastServerTime - events.firstServerTime) +
                              ": what lies before it is printed");
                if (result == AllRead)
                    result = SomeDamaged;
            }
        }
    }
    return result;
}
