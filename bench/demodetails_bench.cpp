// Reading the details of one demo recording: the real shared recording, and a synthetic one of
// 2 MB with a full server, whose record headers are walked to the end. The target is a median
// under 1 ms per demo in a release build.

#include "core/demo/demodetails.h"
#include "tests/demowriter.h"
#include "tests/realrecordings.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace krellix {
namespace {

QByteArray sharedRecording()
{
    return QFile::encodeName(realRecording("oa_dm1_sample.dm_71"));
}

QByteArray syntheticRecording()
{
    static const auto folder = std::make_unique<QTemporaryDir>();
    static const QByteArray path = [] {
        SyntheticDemo demo;
        demo.players.clear();
        for (int client = 0; client < 24; ++client)
            demo.players.append(
                {client, "^" + QByteArray::number(client % 10) + "Player", 1 + client % 2});
        demo.baselines = 400;
        demo.serverTimes = serverTimesFrom(10000, 2000, 50);
        demo.fileSize = 2 * 1024 * 1024;
        const QString name = folder->filePath("synthetic.dm_84");
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(writeDemo(demo)) < 0)
            return QByteArray();
        return QFile::encodeName(name);
    }();
    return path;
}

void BM_ReadDetails(benchmark::State& state, QByteArray (*recording)())
{
    const QByteArray path = recording();
    // The first read also grows the message code, once per process: not part of a read.
    if (!demo::readDemoDetails(path).known) {
        state.SkipWithError("the recording cannot be read");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(demo::readDemoDetails(path));
}
BENCHMARK_CAPTURE(BM_ReadDetails, shared, &sharedRecording)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_ReadDetails, synthetic2MB, &syntheticRecording)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace krellix

BENCHMARK_MAIN();
