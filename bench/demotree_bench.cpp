// The demo tree on a large library: 20,000 demos with 5,000 notes in 1,110 folders three
// levels deep. The refresh is measured beside a bare listing of the same folders, the floor
// no scan can go below.

#include "app/frmmain.h"
#include "toolkit/dialogs.h"
#include "toolkit/treeview.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace krellix {
namespace {

constexpr int FoldersPerLevel = 10;
constexpr int DemosPerFolder = 20;
constexpr int NotesPerFolder = 5;

// A start that asks anything is a broken set-up: every question is refused and remembered.
class NoQuestions : public Dialogs
{
public:
    bool asked = false;
    QString inputBox(const QString&, const QString&, const QString&) override
    {
        asked = true;
        return {};
    }
    std::optional<QString> browseForFolder(const FolderBrowseRequest&) override
    {
        asked = true;
        return std::nullopt;
    }
    QString openFile(const OpenFileRequest&) override
    {
        asked = true;
        return {};
    }
    std::unique_ptr<Progress> beginProgress(const QString&, qint64) override { return nullptr; }

protected:
    int showMessage(const Message&) override
    {
        asked = true;
        return IDNO;
    }
};

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// The program directory, the game and its demo library, made once for the whole run.
class Library
{
public:
    Library()
    {
        const QString root = dir_.path();
        programDir_ = root + "/program";
        const QString game = root + "/game";
        demoDir_ = game + "/etpro/demos";
        QDir().mkpath(programDir_);
        QDir().mkpath(root + "/runtime");
        QFile::setPermissions(root + "/runtime",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());

        QFile::copy(QStringLiteral(KRELLIX_SOURCE_DIR "/resources/lang/english.lng"),
                    programDir_ + "/language.lng");
        writeFile(programDir_ + "/path.dat", game.toUtf8());
        QDir().mkpath(demoDir_);
        writeFile(game + "/ET.exe", "#!/bin/sh\n");

        for (int a = 0; a < FoldersPerLevel; ++a) {
            for (int b = 0; b < FoldersPerLevel; ++b) {
                for (int c = 0; c < FoldersPerLevel; ++c) {
                    const QString folder =
                        QStringLiteral("clan%1/week%2/day%3").arg(a).arg(b).arg(c);
                    QDir().mkpath(demoDir_ + "/" + folder);
                    for (int d = 0; d < DemosPerFolder; ++d) {
                        const QString demo = QStringLiteral("%1/match%2.dm_84")
                                                 .arg(folder)
                                                 .arg(d, 2, 10, QChar('0'));
                        writeFile(demoDir_ + "/" + demo, QByteArray());
                        // Every other note holds text.
                        if (d < NotesPerFolder)
                            writeFile(demoDir_ + "/" + demo + ".txt", d % 2 ? "note" : "");
                        lastDemo_ = demo;
                    }
                }
            }
        }
    }

    QString programDir() const { return programDir_; }
    QString demoDir() const { return demoDir_; }
    QString lastDemo() const { return lastDemo_; }

private:
    QTemporaryDir dir_;
    QString programDir_, demoDir_, lastDemo_;
};

Library& library()
{
    static Library instance;
    return instance;
}

// A window started on the library as the user starts it, shown offscreen.
std::unique_ptr<FrmMain> startWindow(NoQuestions& dialogs)
{
    auto window = std::make_unique<FrmMain>(library().programDir(), dialogs);
    if (window->Form_Load() != FrmMain::LoadResult::Running || dialogs.asked)
        return nullptr;
    window->show();
    QCoreApplication::processEvents();
    return window;
}

double peakResidentMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

// Mean processor seconds per iteration, for the ratio: other work on a shared machine does
// not count against either side.
double listingSeconds = 0;
double refreshSeconds = 0;

double processorSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

template <typename Body> double timedLoop(benchmark::State& state, Body body)
{
    double total = 0;
    for (auto _ : state) {
        const double begin = processorSeconds();
        body();
        total += processorSeconds() - begin;
    }
    return state.iterations() ? total / double(state.iterations()) : 0;
}

// Every folder read once, names only: no status call per entry.
void listRecursively(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
        if (entry->d_type == DT_DIR)
            listRecursively(folder + "/" + entry->d_name, names);
    }
    ::closedir(dir);
}

void BM_BareListing(benchmark::State& state)
{
    const std::string root = library().demoDir().toStdString();
    std::vector<std::string> names;
    listingSeconds = timedLoop(state, [&] {
        names.clear();
        listRecursively(root, names);
        benchmark::DoNotOptimize(names.data());
    });
    state.counters["entries"] = double(names.size());
}
BENCHMARK(BM_BareListing)->Unit(benchmark::kMillisecond);

void BM_DemoListRefresh(benchmark::State& state)
{
    NoQuestions dialogs;
    std::unique_ptr<FrmMain> window = startWindow(dialogs);
    if (!window) {
        state.SkipWithError("the window did not start on the library");
        return;
    }
    TreeView* tree = window->findChild<TreeView*>(QStringLiteral("tvwDemos"));
    refreshSeconds = timedLoop(state, [&] {
        bool keepSelection = false;
        QString itemToSelect;
        window->DemoListRefresh(keepSelection, itemToSelect);
    });
    state.counters["nodes"] = tree->Nodes().Count();
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
    if (listingSeconds > 0)
        state.counters["vs_listing"] = refreshSeconds / listingSeconds;
}
BENCHMARK(BM_DemoListRefresh)->Unit(benchmark::kMillisecond);

void BM_SelectLastDemo(benchmark::State& state)
{
    NoQuestions dialogs;
    std::unique_ptr<FrmMain> window = startWindow(dialogs);
    if (!window) {
        state.SkipWithError("the window did not start on the library");
        return;
    }
    const QString last = library().lastDemo();
    bool found = true;
    for (auto _ : state)
        found = window->DLSelectItem(last) && found;
    if (!found)
        state.SkipWithError("the last demo was not found");
}
BENCHMARK(BM_SelectLastDemo)->Unit(benchmark::kMillisecond);

void BM_ConstructAndLoad(benchmark::State& state)
{
    for (auto _ : state) {
        NoQuestions dialogs;
        std::unique_ptr<FrmMain> window = startWindow(dialogs);
        if (!window) {
            state.SkipWithError("the window did not start on the library");
            break;
        }
        state.PauseTiming();
        window->close();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConstructAndLoad)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace krellix

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Laid out before anything is timed, and its runtime folder set before Qt looks for one.
    krellix::library();
    QApplication app(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (krellix::listingSeconds > 0 && krellix::refreshSeconds > 0)
        std::printf("refresh/listing ratio (processor time): %.2f\n",
                    krellix::refreshSeconds / krellix::listingSeconds);
    benchmark::Shutdown();
    return 0;
}
