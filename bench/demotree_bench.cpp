// The demo tree on large libraries: 20,000 demos in 1,110 folders, 200,000 demos in 11,100
// folders, and 20,000 demos in one folder. Every size runs in a process of its own, so that
// the peak memory it reports is its own. Times are processor time of the window's thread,
// which does all the work measured here (the details of demos are read by other threads and
// measured by their own benchmark); the ratios printed at the end use the medians of all
// repetitions.

#include "bench/barelisting.h"
#include "bench/benchwindow.h"
#include "bench/librarylayout.h"
#include "bench/medianreporter.h"
#include "bench/ownprocess.h"

#include "core/library/demolibrary.h"
#include "core/platform/memorysettings.h"
#include "core/store/detailscache.h"
#include "tests/demowriter.h"
#include "toolkit/demotreemodel.h"
#include "toolkit/treeview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace krellix::bench {
namespace {

constexpr const char* LanguageFile = KRELLIX_SOURCE_DIR "/resources/lang/english.lng";

// The library of this process and the window that the refresh, selection and rename share.
struct Session
{
    const LibraryShape* shape = nullptr;
    LaidOutLibrary library;
    RefusingDialogs dialogs;
    std::unique_ptr<FrmMain> window;
    double peakAfterRefresh = 0;
};

Session& session()
{
    static Session instance;
    return instance;
}

std::string named(const char* benchmark)
{
    return std::string(benchmark) + "/" + session().shape->name;
}

QString lastDemo()
{
    return QString::fromStdString(session().library.lastDemo);
}

// Waits until the window shows the details of every demo; false after a minute without.
bool waitForAllDetails(TreeView& tree)
{
    const auto allShown = [&tree] {
        const library::DemoLibrary& library = tree.library();
        for (qint32 entry = 0; entry < library.size(); ++entry) {
            if (library.at(entry).kind == library::LibraryEntry::Kind::Demo &&
                !tree.demoModel()->detailsOf(entry))
                return false;
        }
        return true;
    };
    QElapsedTimer waited;
    waited.start();
    while (!allShown()) {
        if (waited.elapsed() > 60'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

FrmMain* sharedWindow(benchmark::State& state)
{
    Session& s = session();
    if (!s.window)
        s.window = startWindow(QString::fromStdString(s.library.programDir), s.dialogs);
    if (!s.window)
        state.SkipWithError("the window did not start on the library");
    return s.window.get();
}

void BM_BareListing(benchmark::State& state)
{
    std::size_t entries = 0;
    for (auto _ : state) {
        entries = countEntriesBelow(AT_FDCWD, session().library.demoDir.c_str());
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}

void BM_Scan(benchmark::State& state)
{
    const QString folder = QString::fromStdString(session().library.demoDir);
    qint32 entries = 0;
    for (auto _ : state)
        entries = library::DemoLibrary::scan(folder).size();
    state.counters["entries"] = entries;
}

constexpr int RefreshesMeasured = 30;

// F5 on the last demo: the scan, the model's reset, the demo selected again, the tree painted.
void BM_Refresh(benchmark::State& state)
{
    FrmMain* window = sharedWindow(state);
    if (!window || !window->DLSelectItem(lastDemo()))
        return state.SkipWithError("the last demo was not found");
    TreeView* tree = demoTree(*window);
    for (auto _ : state) {
        bool keepSelection = true;
        QString itemToSelect;
        window->DemoListRefresh(keepSelection, itemToSelect);
        paintOnce(tree);
        // The window's event loop runs between two presses of F5 and takes the details read
        // meanwhile: background work, not the refresh's.
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (window->CurrentNode().FullPath() != lastDemo())
        return state.SkipWithError("the refresh lost the selection");
    session().peakAfterRefresh = residentMegabytes("VmHWM:");
    state.counters["nodes"] = tree->Nodes().Count();
    // Folders unchanged since the refresh before: their listings are taken over.
    state.counters["taken_over"] = tree->library().foldersTakenOver();
    state.counters["peak_MB"] = session().peakAfterRefresh;
}

// Selecting the last demo by its path while its folders are closed and another node is
// current, as after a start that reselects it.
void BM_SelectLast(benchmark::State& state)
{
    FrmMain* window = sharedWindow(state);
    if (!window)
        return;
    TreeView* tree = demoTree(*window);
    const QModelIndex first = tree->model()->index(0, 0);
    bool found = true;
    for (auto _ : state) {
        state.PauseTiming();
        if (const TreeNode current = window->CurrentNode()) {
            for (TreeNode up = current.parent(); up; up = up.parent())
                tree->collapse(up.index());
        }
        tree->setCurrentIndex(first);
        state.ResumeTiming();
        found = window->DLSelectItem(lastDemo()) && found;
        paintOnce(tree);
    }
    if (!found)
        state.SkipWithError("the last demo was not found");
}

// The option that has this executable measure the window with every demo's details read.
const std::string SettledOption = "--settled-in=";

constexpr int RenameTimeoutMs = 10000;
constexpr int TypingAttempts = 3;

// F2, the new name and Enter on the current demo; returns once the window has handled the
// edit. False when it never did.
bool typeNewName(FrmMain& window, const QString& name)
{
    TreeView* tree = demoTree(window);
    pressKey(tree, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(tree->currentIndex()));
    if (!editor)
        return false;
    editor->setText(name);
    pressKey(editor, Qt::Key_Return);
    // The editor hands its text over once back in the event loop, and the window renames
    // from its timer after that.
    QEventLoop untilHandled;
    auto* timer = window.findChild<QTimer*>(QStringLiteral("tmrAfterLabelEdit"));
    QObject::connect(timer, &QTimer::timeout, &untilHandled, &QEventLoop::quit);
    QTimer::singleShot(RenameTimeoutMs, &untilHandled, [&untilHandled] { untilHandled.exit(1); });
    return untilHandled.exec() == 0;
}

// The current demo renamed as the user does; returns once the window has renamed it, rebuilt
// the tree and selected it again. Details of demos arriving while the editor is open rewrite
// its text, and the edit then renames nothing: the user types the name again, and so does
// this, counting how often. Empty when the rename went well.
const char* renameCurrentDemo(FrmMain& window, const QString& name, int& retyped)
{
    const QString path = window.CurrentNode().FullPath();
    const QString renamed = path.left(path.lastIndexOf(u'/') + 1) + name;
    for (int attempt = 0; attempt < TypingAttempts; ++attempt) {
        if (!typeNewName(window, name))
            return "the window did not take the edit";
        paintOnce(demoTree(window));
        const QString current = window.CurrentNode().FullPath();
        if (current == renamed)
            return nullptr;
        if (current != path)
            return "the renamed demo is not the current one";
        ++retyped;
    }
    return "the edit was taken back every time";
}

// Renaming the last demo and, in the next iteration, back: each iteration is one rename
// through the window with its rebuild and reselection. The window's short wait before the
// rename costs no processor time.
void BM_RenameOne(benchmark::State& state)
{
    FrmMain* window = sharedWindow(state);
    if (!window || !window->DLSelectItem(lastDemo()))
        return state.SkipWithError("the last demo was not found");
    const QString name = lastDemo().section(u'/', -1);
    const QString names[] = {QString(name).replace(".dm_", "x.dm_"), name};
    int renames = 0;
    int retyped = 0;
    for (auto _ : state) {
        if (const char* failure = renameCurrentDemo(*window, names[renames % 2], retyped)) {
            state.SkipWithError(failure);
            return;
        }
        ++renames;
    }
    state.counters["retyped"] = retyped;
    state.counters["taken_over"] = demoTree(*window)->library().foldersTakenOver();
    // The library is left as the benchmarks after this one expect it.
    if (renames % 2) {
        if (const char* failure = renameCurrentDemo(*window, name, retyped))
            state.SkipWithError(failure);
    }
}

// Waits until the tree shows a new listing; false after ten seconds without.
bool waitForRebuild(TreeView& tree)
{
    QEventLoop untilRebuilt;
    QObject::connect(tree.demoModel(), &QAbstractItemModel::modelReset, &untilRebuilt,
                     &QEventLoop::quit);
    QTimer::singleShot(RenameTimeoutMs, &untilRebuilt, [&untilRebuilt] { untilRebuilt.exit(1); });
    return untilRebuilt.exec() == 0;
}

// A demo written into the last demo's folder by another program, and removed again in the
// next iteration: from the folder watch's report to the tree showing the change painted, its
// folders left open and the current demo kept. The window's event loop runs as in the
// program; its wait for the reports to pause costs no processor time, and the other program's
// writing is not counted.
void BM_FollowOne(benchmark::State& state)
{
    FrmMain* window = sharedWindow(state);
    if (!window || !window->DLSelectItem(lastDemo()))
        return state.SkipWithError("the last demo was not found");
    TreeView* tree = demoTree(*window);
    const QString demoDir = QString::fromStdString(session().library.demoDir);
    const QString added =
        demoDir + u'/' + lastDemo().section(u'/', 0, -2) + QStringLiteral("/followed.dm_84");
    int changes = 0;
    const auto change = [&] {
        QFile file(added);
        const bool done = changes % 2 ? file.remove()
                                      : file.open(QIODevice::WriteOnly) && file.write("demo") == 4;
        file.close();
        ++changes;
        return done;
    };
    for (auto _ : state) {
        state.PauseTiming();
        const bool changed = change();
        state.ResumeTiming();
        if (!changed || !waitForRebuild(*tree))
            return state.SkipWithError("the tree did not follow the disk");
        paintOnce(tree);
    }
    if (window->CurrentNode().FullPath() != lastDemo())
        return state.SkipWithError("following the disk lost the selection");
    state.counters["taken_over"] = tree->library().foldersTakenOver();
    // The library is left as the benchmarks after this one expect it.
    if (changes % 2 && (!change() || !waitForRebuild(*tree)))
        state.SkipWithError("the tree did not follow the disk");
}

// The window built and started, its first paint included, as when the program starts.
void BM_ConstructAndLoad(benchmark::State& state)
{
    // One window at a time, as the program runs once per user.
    session().window.reset();
    const QString programDir = QString::fromStdString(session().library.programDir);
    for (auto _ : state) {
        RefusingDialogs dialogs;
        std::unique_ptr<FrmMain> window = startWindow(programDir, dialogs);
        state.PauseTiming();
        const bool started = window != nullptr;
        if (window)
            window->close();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("the window did not start on the library");
            break;
        }
    }
}

// The recording that the demos of one folder share: twelve players of a pool of 2,000 names,
// one of eight maps, one of a hundred servers, as in a library that one player recorded.
std::string recordingOfFolder(int folder)
{
    static const QByteArray maps[] = {"oasis",    "radar",   "goldrush",  "battery",
                                      "fueldump", "railgun", "adlernest", "supplydepot"};
    constexpr int Players = 12;
    constexpr int NamePool = 2000;
    SyntheticDemo demo;
    demo.map = maps[folder % std::size(maps)];
    demo.serverName = "^1Clan ^7Cup " + QByteArray::number(folder % 100);
    demo.players.clear();
    for (int p = 0; p < Players; ++p) {
        const int name = (folder * 7 + p * 13) % NamePool;
        demo.players.append(
            {p, "^" + QByteArray::number(name % 10) + "player" + QByteArray::number(name),
             1 + p % 2});
    }
    demo.recordingClient = folder % Players;
    demo.serverTimes = serverTimesFrom(10000 + folder, 40, 50);
    return writeDemo(demo).toStdString();
}

// The presses of F5 above follow each other faster than the details of 20,000 demos are read,
// and the demos there are empty files. Here, in a process of its own, the window starts on a
// library of recordings, reads every demo's details (at a first start from the recordings, at
// a second from the cache), is refreshed and reads the details it still lacks: what the
// program holds then.
int measureSettledMemory(const QString& programDir, int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool secondStart =
        QFile::exists(store::DetailsCache(store::detailsCacheFolder()).filePath());
    RefusingDialogs dialogs;
    const std::unique_ptr<FrmMain> window = startWindow(programDir, dialogs);
    if (!window || !waitForAllDetails(*demoTree(*window)))
        return 1;
    bool keepSelection = true;
    QString itemToSelect;
    window->DemoListRefresh(keepSelection, itemToSelect);
    if (!waitForAllDetails(*demoTree(*window)))
        return 1;
    std::printf("  %-52s %8.2f MB\n",
                secondStart ? "resident memory, details read, second start"
                            : "resident memory, details read, first start",
                residentMegabytes("VmRSS:"));
    return 0;
}

void registerBenchmarks()
{
    const std::pair<const char*, void (*)(benchmark::State&)> benchmarks[] = {
        {"BM_BareListing", BM_BareListing},
        {"BM_Scan", BM_Scan},
        {"BM_Refresh", BM_Refresh},
        {"BM_SelectLast", BM_SelectLast},
        {"BM_RenameOne", BM_RenameOne},
        {"BM_FollowOne", BM_FollowOne},
        {"BM_ConstructAndLoad", BM_ConstructAndLoad},
    };
    for (const auto& [name, function] : benchmarks) {
        benchmark::internal::Benchmark* registered =
            benchmark::RegisterBenchmark(named(name).c_str(), function);
        registered->Unit(benchmark::kMillisecond);
        // The peak after the refreshes measures the program only for the same number of them.
        if (function == BM_Refresh)
            registered->Iterations(RefreshesMeasured);
    }
}

void printVerdict(const char* what, double value, const char* unit, const char* relation,
                  double target)
{
    const bool met = relation[0] == '<' && relation[1] == '=' ? value <= target : value < target;
    std::printf("  %-52s %8.2f%s  (target %s %g%s: %s)\n", what, value, unit, relation, target,
                unit, met ? "met" : "MISSED");
}

void printSummary(const MedianReporter& reporter)
{
    const LibraryShape& shape = *session().shape;
    std::printf("\nLibrary %s, processor time, medians of all repetitions:\n", shape.name);
    const auto median = [&](const char* benchmark) {
        return reporter.medianMilliseconds(named(benchmark));
    };
    const auto listing = median("BM_BareListing");
    const auto ratio = [&](const char* benchmark, double target) {
        const auto time = median(benchmark);
        if (listing && time && *listing > 0)
            printVerdict((named(benchmark) + " / " + named("BM_BareListing")).c_str(),
                         *time / *listing, "x", "<=", target);
    };
    ratio("BM_Refresh", 1.3);
    ratio("BM_RenameOne", 1.5);
    if (const auto select = median("BM_SelectLast"); select && shape.selectMillisecondsBelow > 0)
        printVerdict(named("BM_SelectLast").c_str(), *select, " ms", "<",
                     shape.selectMillisecondsBelow);
    if (const double peak = session().peakAfterRefresh; peak > 0) {
        if (shape.peakMegabytesBelow > 0)
            printVerdict("peak resident memory after a refresh", peak, " MB", "<",
                         shape.peakMegabytesBelow);
        else
            std::printf("  %-52s %8.2f MB\n", "peak resident memory after a refresh", peak);
    }
}

// Measures the window with every demo's details read on a library of this size whose demos
// are recordings: a first start and a second, each in a process of its own.
void measureWithRecordings(const LibraryShape& shape, const QString& root)
{
    const QString folder = root + QStringLiteral("/recorded");
    const LaidOutLibrary recorded =
        layOutLibrary(shape, folder.toStdString(), LanguageFile, recordingOfFolder);
    qputenv("XDG_CACHE_HOME", (folder + QStringLiteral("/cache")).toUtf8());
    for (int start = 0; start < 2; ++start) {
        if (!runAgain({SettledOption + recorded.programDir})) {
            std::printf("  the window with every demo's details could not be measured\n");
            return;
        }
    }
}

// The whole run: each size by the same executable in a process of its own.
int runEachSizeApart(const std::vector<std::string>& arguments)
{
    int failed = 0;
    for (const LibraryShape& shape : libraryShapes()) {
        std::vector<std::string> child = {std::string("--library=") + shape.name};
        child.insert(child.end(), arguments.begin() + 1, arguments.end());
        if (!runAgain(child))
            ++failed;
    }
    return failed ? 1 : 0;
}

// One size in this process. Flags after the size go to the benchmark library; five
// repetitions unless they say otherwise.
int runOneSize(const LibraryShape& shape, std::vector<std::string> arguments)
{
    QTemporaryDir root;
    for (const char* folder : {"runtime", "config", "cache", "data"}) {
        const QString path = root.path() + "/" + folder;
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("XDG_RUNTIME_DIR", (root.path() + "/runtime").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    qputenv("XDG_CACHE_HOME", (root.path() + "/cache").toUtf8());
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    session().shape = &shape;
    session().library = layOutLibrary(shape, root.path().toStdString(), LanguageFile);

    arguments.insert(arguments.begin() + 1,
                     {"--benchmark_repetitions=5", "--benchmark_display_aggregates_only=true"});
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    int argc = int(argv.size());
    benchmark::Initialize(&argc, argv.data());
    if (benchmark::ReportUnrecognizedArguments(argc, argv.data()))
        return 1;
    QApplication app(argc, argv.data());
    registerBenchmarks();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    session().window.reset();
    printSummary(reporter);
    if (session().peakAfterRefresh > 0)
        measureWithRecordings(shape, root.path());
    benchmark::Shutdown();
    return 0;
}

} // namespace
} // namespace krellix::bench

int main(int argc, char** argv)
{
    using namespace krellix::bench;
    // The window's process as the program runs it.
    krellix::platform::tuneAllocator();
    std::vector<std::string> arguments(argv, argv + argc);
    if (argc == 2 && arguments[1].rfind(SettledOption, 0) == 0)
        return measureSettledMemory(
            QString::fromStdString(arguments[1].substr(SettledOption.size())), argc, argv);
    const std::string option = "--library=";
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (it->rfind(option, 0) != 0)
            continue;
        const LibraryShape* shape = shapeNamed(it->substr(option.size()));
        if (!shape) {
            std::fprintf(stderr, "unknown library size: %s\n", it->c_str());
            return 2;
        }
        arguments.erase(it);
        return runOneSize(*shape, arguments);
    }
    return runEachSizeApart(arguments);
}
