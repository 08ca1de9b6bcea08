// F5 while the library is being indexed: the window on 200,000 demos that are empty files,
// with an empty index, pressed a fixed number of times half a second apart from its start,
// then left until the indexer has taken up every demo and a second more. Each run is a
// process of its own; its settled and peak memory are set beside those of a run without a
// press. Target: the settled memory with the presses within 5 % of that without.

#include "bench/benchwindow.h"
#include "bench/librarylayout.h"
#include "bench/ownprocess.h"

#include "app/libraryservices.h"
#include "core/platform/memorysettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace krellix::bench {
namespace {

constexpr const char* LanguageFile = KRELLIX_SOURCE_DIR "/resources/lang/english.lng";
constexpr int Presses = 30;
constexpr int PressIntervalMs = 500;
constexpr int SettleMs = 1000;
constexpr int IndexingTimeoutMs = 10 * 60 * 1000;
const std::string RunOption = "--run=";

struct Figures
{
    double settled = 0;
    double peak = 0;
};

// Runs the window on the program folder with `presses` presses of F5; writes its figures to
// `out`. Nonzero when the window did not start or the indexer never finished.
int runWindow(const QString& programDir, int presses, const std::string& out, int argc, char** argv)
{
    QApplication app(argc, argv);
    RefusingDialogs dialogs;
    const std::unique_ptr<FrmMain> window = startWindow(programDir, dialogs);
    if (!window)
        return 1;
    auto* services = window->findChild<LibraryServices*>();
    bool finished = false;
    QObject::connect(&services->indexer(), &store::LibraryIndexer::finished,
                     [&finished] { finished = true; });
    QElapsedTimer waited;
    waited.start();
    for (int press = 0; press < presses; ++press) {
        QEventLoop pause;
        QTimer::singleShot(PressIntervalMs, &pause, &QEventLoop::quit);
        pause.exec();
        bool keepSelection = true;
        QString itemToSelect;
        window->DemoListRefresh(keepSelection, itemToSelect);
    }
    // The last list's end: a run whose presses outlast the indexing finishes on its last one.
    finished = false;
    while (!finished && waited.elapsed() < IndexingTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!finished)
        return 1;
    QEventLoop settle;
    QTimer::singleShot(SettleMs, &settle, &QEventLoop::quit);
    settle.exec();
    std::ofstream(out) << residentMegabytes("VmRSS:") << ' ' << residentMegabytes("VmHWM:") << ' '
                       << double(waited.elapsed()) / 1000.0 << '\n';
    return 0;
}

// One run in a process of its own, with its own empty index.
std::optional<Figures> measure(const QString& root, const std::string& programDir, int presses)
{
    const QString cache = root + QStringLiteral("/cache%1").arg(presses);
    QDir().mkpath(cache);
    qputenv("XDG_CACHE_HOME", cache.toUtf8());
    const std::string out = (root + QStringLiteral("/figures%1").arg(presses)).toStdString();
    if (!runAgain({RunOption + std::to_string(presses), programDir, out}))
        return std::nullopt;
    Figures figures;
    double seconds = 0;
    std::ifstream(out) >> figures.settled >> figures.peak >> seconds;
    std::printf("  %2d presses of F5: settled %7.1f MB, peak %7.1f MB, indexed in %.1f s\n",
                presses, figures.settled, figures.peak, seconds);
    return figures;
}

int measureBoth()
{
    QTemporaryDir root;
    for (const char* folder : {"runtime", "config", "data"}) {
        const QString path = root.path() + "/" + folder;
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("XDG_RUNTIME_DIR", (root.path() + "/runtime").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const LaidOutLibrary library =
        layOutLibrary(*shapeNamed("200000"), root.path().toStdString(), LanguageFile);
    std::printf("200,000 empty demos, indexed from an empty index:\n");
    const std::optional<Figures> without = measure(root.path(), library.programDir, 0);
    const std::optional<Figures> with = measure(root.path(), library.programDir, Presses);
    if (!without || !with) {
        std::printf("  the window did not start or never finished indexing\n");
        return 1;
    }
    const double ratio = with->settled / without->settled;
    std::printf("  %-44s %8.3f × (target at most 1.05: %s)\n",
                "settled memory, with the presses / without", ratio,
                ratio <= 1.05 ? "met" : "MISSED");
    return 0;
}

} // namespace
} // namespace krellix::bench

int main(int argc, char** argv)
{
    using namespace krellix::bench;
    krellix::platform::tuneAllocator();
    if (argc == 4 && std::string(argv[1]).rfind(RunOption, 0) == 0)
        return runWindow(QString::fromLocal8Bit(argv[2]),
                         std::stoi(std::string(argv[1]).substr(RunOption.size())), argv[3], argc,
                         argv);
    return measureBoth();
}
