#include "cli/output.h"

#include "cli/unreadablereason.h"

#include <cstdio>

namespace krellix {

void printLine(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
}

void tellWhyUnreadable(const QByteArray& path)
{
    std::fprintf(stderr, "krellix-demo: %s: %s\n", path.constData(),
                 unreadableReason(path).constData());
}

} // namespace krellix
