// The end of the program while a library of 20,000 demos is being indexed: the window is
// closed five seconds after it was shown (KRELLIX_INDEXING_MS sets another time), its indexer
// reading and writing, and the figure is the time from the close until the process has ended
// (its threads joined, its files closed), taken by the parent from the child's own clock
// reading. Each run starts on an empty cache folder (KRELLIX_KEEP_CACHE=1 keeps the index of
// the runs before), in a process of its own, the recordings' pages dropped from the page cache
// so that they are read from the disk. Target: within 0.5 s.
//
// Usage: krellix_closing_bench [RUNS]   (default 7)

#include "bench/benchwindow.h"
#include "bench/librarylayout.h"
#include "bench/syntheticmatch.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const WindowOption = "--window";
constexpr int IndexingMs = 5000;

qint64 monotonicNs()
{
    timespec now = {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The child: the window on the library, closed while it indexes; the moment of the close on
// standard output.
int runWindow(int argc, char** argv, const QString& programDir)
{
    QApplication app(argc, argv);
    krellix::bench::RefusingDialogs dialogs;
    std::unique_ptr<krellix::FrmMain> window = krellix::bench::startWindow(programDir, dialogs);
    if (!window)
        return 1;
    const int indexingMs = qEnvironmentVariableIntValue("KRELLIX_INDEXING_MS");
    QTimer::singleShot(indexingMs > 0 ? indexingMs : IndexingMs, &app, [&] {
        if (auto* line = window->findChild<QLabel*>(QStringLiteral("lblIndexing")))
            std::fprintf(stderr, "  closed at \"%s\"\n", qPrintable(line->text()));
        std::printf("%lld\n", static_cast<long long>(monotonicNs()));
        std::fflush(stdout);
        window->close();
        window.reset();
        QCoreApplication::quit();
    });
    return app.exec();
}

// The recordings' pages out of the page cache (they are clean: no privileges needed), so that
// the child reads them from the disk, as after a reboot or beside a game that filled the cache.
void dropCachedPages(const QString& folder)
{
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const int fd = ::open(QFile::encodeName(files.next()).constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
            ::close(fd);
        }
    }
}

// One child; the nanoseconds from its close to its end, or -1.
qint64 measureOnce(const char* self, const std::string& programDir, const QString& home)
{
    if (!qEnvironmentVariableIsSet("KRELLIX_KEEP_CACHE"))
        QDir(home).removeRecursively();
    for (const char* folder : {"config", "cache", "runtime", "data"})
        QDir().mkpath(home + u'/' + QLatin1String(folder));
    ::setenv("HOME", home.toLocal8Bit().constData(), 1);
    for (const auto& [variable, folder] :
         {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_CACHE_HOME", "cache"},
          std::pair{"XDG_RUNTIME_DIR", "runtime"}, std::pair{"XDG_DATA_HOME", "data"}})
        ::setenv(variable, (home + u'/' + QLatin1String(folder)).toLocal8Bit().constData(), 1);

    int output[2];
    if (::pipe(output) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<char*> arguments = {const_cast<char*>(self), const_cast<char*>(WindowOption),
                                    const_cast<char*>(programDir.c_str()), nullptr};
    pid_t child = 0;
    const bool spawned =
        ::posix_spawn(&child, self, &actions, nullptr, arguments.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string line;
    char c = 0;
    while (spawned && ::read(output[0], &c, 1) == 1 && c != '\n')
        line += c;
    int status = 0;
    const bool ended = spawned && ::waitpid(child, &status, 0) == child;
    const qint64 end = monotonicNs();
    ::close(output[0]);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || line.empty())
        return -1;
    return end - std::stoll(line);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], WindowOption) == 0)
        return runWindow(argc, argv, QString::fromLocal8Bit(argv[2]));
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QTemporaryDir root;
    const krellix::bench::LibraryShape* shape = krellix::bench::shapeNamed("20000");
    // A two-minute match of twelve players for each folder's demos: long enough that the
    // readers are inside recordings when the window closes.
    const QByteArray match = krellix::syntheticMatch(2 * 1024 * 1024);
    const krellix::bench::LaidOutLibrary library = krellix::bench::layOutLibrary(
        *shape, root.path().toStdString(), KRELLIX_SOURCE_DIR "/resources/lang/english.lng",
        [&](int) { return match.toStdString(); });

    std::vector<double> figures;
    for (int run = 0; run < runs; ++run) {
        dropCachedPages(QString::fromStdString(library.demoDir));
        const qint64 ns = measureOnce(argv[0], library.programDir, root.path() + "/session");
        if (ns < 0) {
            std::printf("run %d: the window could not be started or did not end well\n", run + 1);
            return 1;
        }
        figures.push_back(double(ns) / 1e6);
        std::printf("run %d: %.1f ms from the close to the end of the process\n", run + 1,
                    figures.back());
        std::fflush(stdout);
    }
    std::sort(figures.begin(), figures.end());
    std::printf("median of %d: %.1f ms (longest %.1f ms); target: within 500 ms\n", runs,
                figures[figures.size() / 2], figures.back());
    return 0;
}
