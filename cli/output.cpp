/*
 * Writes results to standard output and messages about files to standard error, so that a script
 * reading the JSON does not meet the messages.
 */
#include "cli/output.h"

#include "cli/unreadablereason.h"

#include <cstdio>

namespace krellix {

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

void tellAbout(const QByteArray& path, const QByteArray& what)
{
    std::fprintf(stderr, "krellix-demo: %s: %s\n", path.constData(), what.constData());
}

void tellWhyUnreadable(const QByteArray& path)
{
    tellAbout(path, unreadableReason(path));
}

QByteArray playTime(qint64 ms)
{
    // The sign is taken off first and put back as text, or a time under a minute would lose it:
    // 125000 gives 2:05, -5000 gives -0:05.
    const qint64 seconds = (ms < 0 ? -ms : ms) / 1000;
    return (ms < 0 ? "-" : "") + QByteArray::number(seconds / 60) + ':' +
           QByteArray::number(seconds % 60).rightJustified(2, '0');
}

} // namespace krellix
