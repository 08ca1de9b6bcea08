// Reading the details of a library that is not in the system's page cache: 300 recordings of
// 12 MB each (a 25-minute match of twelve players), each a file of its own, their cached pages
// dropped before every run, the details cache empty. Every demo's details are read through the
// loader, as the window has them read. Beside the time, the bytes the process had the disk read
// (read_bytes in /proc/self/io) per demo show how little of each recording is read. Targets: at
// most 128 KB per demo, and the 300 demos in under 1 s.

#include "core/platform/memorysettings.h"
#include "core/store/detailsloader.h"
#include "tests/demowriter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace krellix {
namespace {

constexpr int Demos = 300;
constexpr qint64 DemoSize = 12 * 1024 * 1024;
constexpr int PlayersPerDemo = 12;
constexpr int SnapshotsPerSecond = 20;
constexpr int MatchSeconds = 25 * 60;

QByteArray matchRecording()
{
    SyntheticDemo demo;
    demo.players.clear();
    for (int p = 0; p < PlayersPerDemo; ++p)
        demo.players.append(
            {p, "^" + QByteArray::number(p % 10) + "player" + QByteArray::number(p), 1 + p % 2});
    demo.serverTimes =
        serverTimesFrom(10000, SnapshotsPerSecond * MatchSeconds, 1000 / SnapshotsPerSecond);
    demo.fileSize = DemoSize;
    return writeDemo(demo);
}

// The recordings, written once and flushed to the disk, so that their pages can be dropped.
class ColdLibrary
{
public:
    ColdLibrary()
    {
        const QByteArray recording = matchRecording();
        for (int i = 0; i < Demos; ++i) {
            const QByteArray path = QFile::encodeName(
                dir_.filePath(QStringLiteral("match%1.dm_84").arg(i, 3, 10, QChar('0'))));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 ||
                ::write(fd, recording.constData(), size_t(recording.size())) != recording.size() ||
                ::fdatasync(fd) != 0)
                std::fprintf(stderr, "cannot write %s\n", path.constData());
            if (fd >= 0)
                ::close(fd);
            paths_.append(path);
        }
    }

    const QList<QByteArray>& paths() const { return paths_; }

    // Works without root, unlike dropping the whole page cache: the pages are clean.
    void dropCachedPages() const
    {
        for (const QByteArray& path : paths_) {
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                ::close(fd);
            }
        }
    }

private:
    QTemporaryDir dir_;
    QList<QByteArray> paths_;
};

ColdLibrary& benchLibrary()
{
    static ColdLibrary instance;
    return instance;
}

// What the disk read for this process so far.
qint64 diskReadBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("read_bytes:"))
            return line.mid(11).trimmed().toLongLong();
    }
    return -1;
}

// One run of a fresh loader with an empty cache; the number of demos read as recordings.
qint64 readLibrary(const QString& cacheFolder)
{
    qint64 known = 0;
    store::DetailsLoader loader(cacheFolder);
    QObject::connect(&loader, &store::DetailsLoader::detailsRead,
                     [&](qint32, const demo::SharedDetails& details) { known += details->known; });
    QEventLoop loop;
    QObject::connect(&loader, &store::DetailsLoader::finished, &loop, &QEventLoop::quit);
    const QList<QByteArray>& paths = benchLibrary().paths();
    QList<qint32> items(paths.size());
    std::iota(items.begin(), items.end(), 0);
    loader.read(std::move(items), [&paths](qint32 item) { return paths.at(item); });
    loop.exec();
    return known;
}

void BM_ReadColdLibrary(benchmark::State& state)
{
    qint64 worstBytes = 0;
    qint64 fewestKnown = Demos;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir cache;
        benchLibrary().dropCachedPages();
        const qint64 before = diskReadBytes();
        state.ResumeTiming();
        fewestKnown = std::min(fewestKnown, readLibrary(cache.path()));
        state.PauseTiming();
        worstBytes = std::max(worstBytes, diskReadBytes() - before);
        state.ResumeTiming();
    }
    state.counters["demos"] = Demos;
    state.counters["known"] = double(fewestKnown);
    state.counters["disk_KB_per_demo"] = double(worstBytes) / 1024.0 / Demos;
}
BENCHMARK(BM_ReadColdLibrary)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace krellix

int main(int argc, char** argv)
{
    krellix::platform::tuneAllocator(); // as the program runs its readers
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    krellix::benchLibrary(); // laid out before anything is timed
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
