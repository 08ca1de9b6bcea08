/*
 * Carries out the cut command: it reads the arguments, turns both times into server times, has the
 * cut written and reports the result. The recording's details come before the times, because m:ss
 * counts from its first snapshot. Each outcome past the usage checks gives one JSON line, with
 * explanations for people printed apart from it, and an exit code that tells scripts which kind of
 * failure it was.
 */
#include "cli/cutcommand.h"

#include "cli/jsonline.h"
#include "cli/output.h"
#include "core/cut/writecut.h"
#include "core/demo/demodetails.h"
#include "core/platform/systemtext.h"

#include <QList>

#include <cstdio>
#include <limits>
#include <optional>

namespace krellix {

namespace {

// As the other commands: 1 no recording, 2 a mistake in the command, 3 damaged; and 4 when
// nothing could be written: no snapshot in the range, the output exists, or writing failed.
enum CutExit
{
    Written = 0,
    NoRecording = 1,
    BadUsage = 2,
    Damaged = 3,
    NotWritten = 4,
};

constexpr const char* Usage = "usage: krellix-demo cut FILE FROM TO [-o OUT]\n"
                              "FROM and TO: a server time in ms, or m:ss from the demo's start\n";

struct CutArguments
{
    QByteArray file;
    QByteArray from;
    QByteArray to;
    QByteArray output; // empty: beside the file
};

// Options and positional arguments may come in any order, and after "--" everything is positional,
// so a file name may start with a dash. Reading starts at 2, past the program and the command's
// name.
std::optional<CutArguments> parseArguments(int argc, char** argv)
{
    QList<QByteArray> positional;
    CutArguments arguments;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "-o" || argument == "--output")) {
            // A filled output marks the option as already given, so a second one is refused. That
            // is also why an empty value is turned down below: it would look the same as no
            // option.
            if (i + 1 == argc || !arguments.output.isEmpty())
                return std::nullopt;
            arguments.output = argv[++i];
            if (arguments.output.isEmpty())
                return std::nullopt;
        } else if (!optionsEnded && argument.size() > 1 && argument.startsWith('-') &&
                   !(argument[1] >= '0' && argument[1] <= '9')) {
            return std::nullopt; // an option no one knows; a negative time is no option
        } else {
            positional.append(argument);
        }
    }
    // Exactly FILE, FROM and TO; one too few or too many is a usage mistake.
    if (positional.size() != 3)
        return std::nullopt;
    arguments.file = positional[0];
    arguments.from = positional[1];
    arguments.to = positional[2];
    return arguments;
}

// A server time in ms, or m:ss (seconds may have a fraction) from the demo's first snapshot.
std::optional<qint32> parseTime(const QByteArray& text, qint64 firstServerTime)
{
    bool ok = false;
    const qsizetype colon = text.indexOf(':');
    // Without a colon the number is taken as it stands, and firstServerTime plays no part.
    if (colon < 0) {
        const qint32 serverTime = text.toInt(&ok);
        return ok ? std::optional(serverTime) : std::nullopt;
    }
    // The unsigned conversion refuses negative minutes.
    const qint64 minutes = text.left(colon).toUInt(&ok);
    const QByteArray secondsText = text.mid(colon + 1);
    if (!ok || secondsText.isEmpty() || !(secondsText[0] >= '0' && secondsText[0] <= '9'))
        return std::nullopt;
    const double seconds = secondsText.toDouble(&ok);
    // The limit on minutes, ten days' worth, keeps the product below small: at most 864,000,000
    // ms.
    if (!ok || seconds >= 60 || minutes > 10 * 24 * 60)
        return std::nullopt;
    // Adding 0.5 rounds to the nearest millisecond. With a first snapshot at 10000, "1:30.5" gives
    // 10000 + 60000 + 30500 = 100500. The sum is made in 64 bits so that the check after it can
    // catch a time too large for qint32.
    const qint64 serverTime = firstServerTime + minutes * 60000 + qint64(seconds * 1000 + 0.5);
    if (serverTime > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(serverTime);
}

// The names of the reader's errors, as the other commands give them.
QString errorName(cut::CutOutcome::Result result)
{
    using Result = cut::CutOutcome::Result;
    // NotWritten counts as "none" because this name concerns reading the recording; the failed
    // write shows in the "written" field instead.
    switch (result) {
    case Result::Written:
    case Result::NotWritten:
        return QStringLiteral("none");
    case Result::NotARecording:
        return QStringLiteral("notARecording");
    case Result::Damaged:
        return QStringLiteral("damaged");
    case Result::Empty:
        return QStringLiteral("emptyRange");
    case Result::Cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

} // namespace

int runCut(int argc, char** argv)
{
    const std::optional<CutArguments> arguments = parseArguments(argc, argv);
    if (!arguments) {
        std::fputs(Usage, stderr);
        return BadUsage;
    }
    const QByteArray& path = arguments->file;
    JsonLine json;
    json.beginObject().text("file", platform::decodeSystemText(path));

    const demo::DemoDetails details = demo::readDemoDetails(path);
    const std::optional<qint32> from = parseTime(arguments->from, details.firstServerTime);
    const std::optional<qint32> to = parseTime(arguments->to, details.firstServerTime);
    // Times are judged only when the details are known. For an unreadable file the m:ss base means
    // nothing, so the file is reported rather than the usage.
    if (details.known && (!from || !to)) {
        std::fputs(Usage, stderr);
        return BadUsage;
    }
    using Result = cut::CutOutcome::Result;
    // A file whose details are not known holds no recording to cut.
    cut::CutOutcome outcome;
    // Both times hold a value here, as the check above has returned otherwise.
    if (details.known) {
        const qint64 first = details.firstServerTime;
        // The order takes its range relative to the first snapshot, so server times are shifted
        // back: 100500 with a start of 10000 becomes 90500.
        const cut::CutOrder order{.demoPath = platform::decodeSystemText(path),
                                  .demoStart = qint32(first),
                                  .range = {*from - first, *to - first}};
        outcome = arguments->output.isEmpty()
                      ? cut::cutBesideDemo(order)
                      : cut::cutInto(order, platform::decodeSystemText(arguments->output));
    }
    json.text("error", errorName(outcome.result));
    // These results have no output to describe, so the JSON line ends after "error". A failed
    // write goes on below, since its path and reason are still reported.
    if (outcome.result != Result::Written && outcome.result != Result::NotWritten) {
        printLine(json.endObject().bytes());
        if (outcome.result == Result::NotARecording) {
            tellWhyUnreadable(path);
            return NoRecording;
        }
        // Messages give times from the demo's start, even when the user typed server times.
        const qint64 first = details.firstServerTime;
        if (outcome.result == Result::Damaged) {
            tellAbout(path, "damaged before " + playTime(*to - first) +
                                ", the end of the range, so no cut was written");
            return Damaged;
        }
        // No snapshot in the range: the one error left, the cut never being cancelled here.
        tellAbout(path, "nothing to play between " + playTime(*from - first) + " and " +
                            playTime(*to - first) + " (the recording lasts " +
                            playTime(details.lengthMs()) + "), so no cut was written");
        return NotWritten;
    }

    const bool written = outcome.result == Result::Written;
    json.text("output", outcome.path)
        .boolean("written", written)
        .number("firstServerTime", outcome.firstServerTime)
        .number("lastServerTime", outcome.lastServerTime)
        .number("bytes", outcome.bytes);
    printLine(json.endObject().bytes());
    // The JSON line is already out by now, so a script gets it with "written" false as well as
    // exit code 4.
    if (!written) {
        std::fprintf(stderr, "krellix-demo: %s: %s\n",
                     platform::encodeSystemText(outcome.path).constData(),
                     platform::encodeSystemText(outcome.reason).constData());
        return NotWritten;
    }
    return Written;
}

} // namespace krellix
