// Writes the benchmarks' synthetic match of twelve players to a file, for trying the events
// panel by hand or in pictures of the window.

#include "bench/syntheticmatch.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const long megabytes = argc == 3 ? std::strtol(argv[2], nullptr, 10) : argc == 2 ? 1 : 0;
    if (megabytes <= 0) {
        std::fprintf(stderr, "usage: %s FILE [MEGABYTES]\n", argv[0]);
        return 2;
    }
    QFile file(QFile::decodeName(argv[1]));
    const QByteArray match = krellix::syntheticMatch(qint64(megabytes) * 1024 * 1024);
    if (!file.open(QIODevice::WriteOnly) || file.write(match) != match.size()) {
        std::fprintf(stderr, "%s could not be written\n", argv[1]);
        return 1;
    }
    return 0;
}
