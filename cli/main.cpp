#include "cli/demojson.h"
#include "core/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>

#include <cstdio>

namespace {

enum ExitCode
{
    AllRead = 0,        // a recording the game stopped writing abruptly counts as read
    SomeUnreadable = 1, // a file that is no recording
    BadUsage = 2,
    SomeDamaged = 3, // read up to the damage; nothing was unreadable
};

void print(const QJsonObject& object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("krellix-demo"));
    QCoreApplication::setApplicationVersion(krellix::KrellixVersion);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Reads Enemy Territory demo recordings and prints, as one JSON object a line per "
        "file,\ntheir details (info), their kills and chat lines (events), their multi-kills "
        "and sprees\n(highlights) or each player's score (scores)."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("info, events, highlights or scores"));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Demo recordings."),
                                 QStringLiteral("FILE..."));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    using EventsJson = QJsonObject (*)(const QString&, const krellix::DemoEvents&);
    const QHash<QString, EventsJson> readingsOfEvents = {
        {QStringLiteral("events"), &krellix::eventsJson},
        {QStringLiteral("highlights"), &krellix::highlightsJson},
        {QStringLiteral("scores"), &krellix::scoresJson},
    };
    if ((command != QLatin1String("info") && !readingsOfEvents.contains(command)) ||
        arguments.size() < 2) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return BadUsage;
    }

    int result = AllRead;
    for (const QString& file : arguments.mid(1)) {
        const QByteArray path = QFile::encodeName(file);
        if (command == QLatin1String("info")) {
            const krellix::DemoDetails details = krellix::readDemoDetails(path);
            print(krellix::detailsJson(file, details));
            if (!details.known)
                result = SomeUnreadable;
        } else {
            const krellix::DemoEvents events = krellix::readDemoEvents(path);
            print(readingsOfEvents.value(command)(file, events));
            if (!events.known())
                result = SomeUnreadable;
            else if (events.error != krellix::DemoEventsError::None && result == AllRead)
                result = SomeDamaged;
        }
    }
    return result;
}
