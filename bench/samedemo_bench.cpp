// Whether a demo handed to Krellix is in the library already, on the benchmark libraries of
// 20,000 demos in 1,110 folders and of 200,000 in 11,100: each folder's demos are asked for
// their sizes, and only the demos of the download's size are read. Each folder's demos share a
// recording of a size of their folder's own, as a library's demos differ in size; the download
// is either a recording of none of those sizes, or a copy of the last folder's. The folders are
// in the system's cache, as after the scan that listed them.

#include "bench/librarylayout.h"

#include "core/library/demolibrary.h"
#include "core/library/incomingdemo.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace krellix::bench {
namespace {

constexpr const char* LanguageFile = KRELLIX_SOURCE_DIR "/resources/lang/english.lng";

// A recording's bytes, as long as `size`.
std::string bytesOf(int size)
{
    std::string bytes(std::size_t(size), '\0');
    for (int i = 0; i < size; ++i)
        bytes[std::size_t(i)] = char(i * 31 % 251);
    return bytes;
}

int sizeOfFolder(int folder)
{
    return 1000 + folder;
}

struct Library
{
    QTemporaryDir root;
    library::DemoLibrary listed;
    int folders = 0;
};

const Library& libraryOf(const LibraryShape& shape)
{
    static std::map<std::string, std::unique_ptr<Library>> made;
    std::unique_ptr<Library>& library = made[shape.name];
    if (!library) {
        library = std::make_unique<Library>();
        int folders = 0;
        const LaidOutLibrary laidOut =
            layOutLibrary(shape, library->root.path().toStdString(), LanguageFile, [&](int folder) {
                folders = folder + 1;
                return bytesOf(sizeOfFolder(folder));
            });
        library->folders = folders;
        library->listed = library::DemoLibrary::scan(QString::fromStdString(laidOut.demoDir));
    }
    return *library;
}

void BM_SameDemoIn(benchmark::State& state, const char* shapeName, bool present)
{
    const Library& library = libraryOf(*shapeNamed(shapeName));
    const int size = present ? sizeOfFolder(library.folders - 1) : sizeOfFolder(-1);
    const QString download = library.root.path() + "/download.dm_84";
    std::ofstream(download.toStdString(), std::ios::binary) << bytesOf(size);
    qint32 found = -1;
    for (auto _ : state)
        benchmark::DoNotOptimize(found = library::sameDemoIn(library.listed, download));
    if ((found >= 0) != present)
        state.SkipWithError("the download was not found as it should be");
    const auto& entries = library.listed.entries();
    state.counters["demos"] = double(std::count_if(entries.begin(), entries.end(), [](auto& entry) {
        return entry.kind == library::LibraryEntry::Kind::Demo;
    }));
}
BENCHMARK_CAPTURE(BM_SameDemoIn, absent20000, "20000", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SameDemoIn, last20000, "20000", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SameDemoIn, absent200000, "200000", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SameDemoIn, last200000, "200000", true)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace krellix::bench

BENCHMARK_MAIN();
