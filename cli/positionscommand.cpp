/*
 * Reads the events and player tracks of each file named and prints one JSON line for each, thinned
 * out in time if a spacing was asked for. The arguments are parsed in full before a file is
 * opened, so a usage error prints no JSON. The files are then handled in the order given, each
 * line being printed before any message about that file, and the exit status gathers the worst
 * outcome.
 */
#include "cli/positionscommand.h"

#include "cli/demojson.h"
#include "cli/jsonline.h"
#include "cli/output.h"
#include "core/demo/demoevents.h"
#include "core/demo/tracks.h"
#include "core/platform/systemtext.h"

#include <QList>

#include <cstdio>
#include <optional>

namespace krellix {

namespace {

enum PositionsExit
{
    AllRead = 0,
    SomeUnreadable = 1,
    BadUsage = 2,
    SomeDamaged = 3,
};

constexpr const char* Usage = "usage: krellix-demo positions FILE... [--every MS]\n";

struct PositionsArguments
{
    QList<QByteArray> files;
    qint64 every = 0; // ms between two samples printed; 0: every snapshot
};

// Starts at 2, after the program and the command name. Gives nothing for an unknown option, a
// repeated --every, a missing, non-numeric or non-positive spacing, or no files at all. A lone "-"
// and whatever follows "--" count as files.
std::optional<PositionsArguments> parseArguments(int argc, char** argv)
{
    PositionsArguments arguments;
    bool optionsEnded = false;
    bool everyGiven = false;
    for (int i = 2; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && argument == "--every") {
            bool ok = false;
            if (i + 1 == argc || everyGiven)
                return std::nullopt;
            // Takes the next argument as the value and steps over it, so it is not read again as a
            // file. The check above has made sure that there is one.
            arguments.every = QByteArray(argv[++i]).toLongLong(&ok);
            if (!ok || arguments.every <= 0)
                return std::nullopt;
            everyGiven = true;
        } else if (!optionsEnded && argument.size() > 1 && argument.startsWith('-')) {
            return std::nullopt;
        } else {
            arguments.files.append(argument);
        }
    }
    if (arguments.files.isEmpty())
        return std::nullopt;
    return arguments;
}

// Writes the same keys even when the file gave no recording, unlike the outputs made from events
// alone; "error" has to be checked first.
QByteArray tracksJson(const QString& file, const demo::DemoEvents& events,
                      const demo::Tracks& tracks, qint64 every)
{
    JsonLine json;
    json.beginObject()
        .text("file", file)
        .text("error", eventsErrorName(events.error))
        .boolean("cutOff", events.cutOff)
        .number("recordingClient", events.recordingClient)
        .beginArray("samples");
    std::optional<qint64> lastPrinted;
    for (const demo::TrackSample& sample : tracks.samples) {
        // Measured from the last sample printed, not from a fixed grid. With a spacing of 100,
        // samples at 0, 50, 110, 160 and 210 print 0, 110 and 210. With 0, a sample is skipped
        // only if its time lies before the last one printed.
        if (lastPrinted && sample.serverTime < *lastPrinted + every)
            continue;
        lastPrinted = sample.serverTime;
        json.beginObject().number("serverTime", sample.serverTime).beginArray("players");
        for (const demo::TrackPlace& place : tracks.placesOf(sample)) {
            json.beginObject()
                .number("client", place.client)
                .number("x", place.x)
                .number("y", place.y)
                .number("z", place.z)
                .number("yaw", qRound(place.yawDegrees()) % 360)
                .number("team", place.team())
                .boolean("alive", place.alive())
                .boolean("coarse", place.coarse())
                .endObject();
        }
        json.endArray().endObject();
    }
    json.endArray().endObject();
    return json.bytes();
}

} // namespace

int runPositions(int argc, char** argv)
{
    const std::optional<PositionsArguments> arguments = parseArguments(argc, argv);
    if (!arguments) {
        std::fputs(Usage, stderr);
        return BadUsage;
    }
    int result = AllRead;
    for (const QByteArray& path : arguments->files) {
        demo::Tracks tracks;
        const demo::DemoEvents events = demo::readDemoEventsAndTracks(path, tracks);
        printLine(tracksJson(platform::decodeSystemText(path), events, tracks, arguments->every));
        if (!events.known()) {
            tellWhyUnreadable(path);
            result = SomeUnreadable;
        } else if (events.error == demo::DemoEventsError::Damaged) {
            tellAbout(path, "damaged at byte " + QByteArray::number(events.readTo) + ", after " +
                                playTime(events.lastServerTime - events.firstServerTime) +
                                ": what lies before it is printed");
            // Damage does not replace an earlier SomeUnreadable, while an unreadable file does
            // replace SomeDamaged, so the order of the files does not change the status.
            if (result == AllRead)
                result = SomeDamaged;
        }
    }
    return result;
}

} // namespace krellix
