#include "tests/fixture.h"

#include "core/library/mounttable.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <unistd.h>

#include <functional>

namespace krellix::test {

namespace {

// clang-format off
// Each start takes the next free number N (mkdir is atomic, so starts that overlap never
// share one) and leaves game-starts/N.args: its arguments one per line, then "--cwd" and its
// working directory; game-starts/N.program: its own name; game-starts/N.cfg: the temporary
// config it would execute, from the folder of the mod that fs_game names; game-starts/N.demo:
// the demo that the config's demo command opens, found where the game finds it; and in
// game-starts/N.replay the replay's files it found in that mod's folder, its cuts and its
// configs. The Windows game (ET.exe) keeps its mods in its own folder, the native ones (et.x86
// and ET: Legacy's etl*) in the player's home path; only ET: Legacy opens a demo by its full
// path, the others look in the demo folders of the mod and of etmain.
const char* const RecordingGame = R"sh(#!/bin/sh
log="$(dirname "$0")/../game-starts"
mkdir -p "$log"
n=0
while ! mkdir "$log/$n.lock" 2>/dev/null; do n=$((n + 1)); done
mod=etpro
previous=
for a in "$@"; do
    if [ "$previous" = fs_game ]; then mod="$a"; fi
    previous="$a"
done
case "$(basename "$0")" in
    et.x86) home="$HOME/.etwolf" ;;
    etl*) home="$HOME/.etlegacy" ;;
    *) home=. ;;
esac
if [ -f "$home/$mod/_krx_temp.cfg" ]; then cp "$home/$mod/_krx_temp.cfg" "$log/$n.cfg"; fi
demo="$(sed -n 's/^demo "\(.*\)"\r$/\1/p' "$log/$n.cfg" 2>/dev/null | head -n 1)"
found() { [ -n "$demo" ] && [ -f "$1" ] && cp "$1" "$log/$n.demo"; }
case "$(basename "$0"):$demo" in
    etl*:/*) found "$demo" ;;
    *) found "$home/$mod/demos/$demo" || found "./$mod/demos/$demo" ||
        found "$home/etmain/demos/$demo" || found "./etmain/demos/$demo" ;;
esac
mkdir "$log/$n.replay"
for f in "$home/$mod"/_krx_play_* "$home/$mod"/demos/_krx_play_*; do
    if [ -f "$f" ]; then cp "$f" "$log/$n.replay/"; fi
done
for a in "$@"; do printf '%s\n' "$a"; done > "$log/.$n"
printf -- '--cwd\n%s\n' "$(pwd)" >> "$log/.$n"
basename "$0" > "$log/$n.program"
mv "$log/.$n" "$log/$n.args"
# A test that needs the game to go on playing leaves this file until the game should end.
while [ -f "$(dirname "$0")/keep-playing" ]; do sleep 0.05; done
)sh";

// Writes to a dot file and renames it, so a plain number appears only once its path is complete.
// The lock is a directory, which the file listing in openedPaths leaves out.
const char* const RecordingOpener = R"sh(#!/bin/sh
log="$(dirname "$0")/../opened"
mkdir -p "$log"
n=0
while ! mkdir "$log/$n.lock" 2>/dev/null; do n=$((n + 1)); done
printf '%s' "$1" > "$log/.$n"
mv "$log/.$n" "$log/$n"
)sh";
// clang-format on

void makeExecutable(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeGroup |
                                    QFile::ExeOther);
}

// Polls every 10 ms and handles Qt events in between, so work queued in this thread goes on during
// the wait. The condition is tested before the deadline, so one that already holds returns at
// once.
bool waitFor(const std::function<bool()>& ready)
{
    QDeadlineTimer deadline(5000);
    while (!ready()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

} // namespace

void TempWorld::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    createDir("program");
    createDir("data");
    createDir("runtime");
    createDir("bin");
    createDir("home");
    // The XDG specification wants the runtime directory open to its owner only, mode 0700.
    QFile::setPermissions(runtimeDir(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    makeExecutable(createFile("bin/xdg-open", RecordingOpener));

    savedCurrentDir_ = QDir::currentPath();
    savedPath_ = qgetenv("PATH");
    savedDataHome_ = qgetenv("XDG_DATA_HOME");
    savedRuntimeDir_ = qgetenv("XDG_RUNTIME_DIR");
    savedHome_ = qgetenv("HOME");
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    savedCacheHome_ = qgetenv("XDG_CACHE_HOME");
    // The test's folder comes first so its xdg-open wins. The old PATH stays behind it because the
    // scripts need mkdir, mv, cp and basename.
    qputenv("PATH", absolute("bin").toUtf8() + ":" + savedPath_);
    qputenv("XDG_DATA_HOME", dataHome().toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtimeDir().toUtf8());
    qputenv("HOME", homeDir().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    qputenv("XDG_CACHE_HOME", cacheHome().toUtf8());
}

void TempWorld::TearDown()
{
    // Choosing a file in a dialog moves the current directory into this test's folder.
    QDir::setCurrent(savedCurrentDir_);
    qputenv("PATH", savedPath_);
    qputenv("XDG_DATA_HOME", savedDataHome_);
    qputenv("XDG_RUNTIME_DIR", savedRuntimeDir_);
    qputenv("HOME", savedHome_);
    qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    qputenv("XDG_CACHE_HOME", savedCacheHome_);
    // Let the test remove what it made read-only.
    QDir(root()).removeRecursively();
}

QString TempWorld::absolute(const QString& path) const
{
    return QDir::isAbsolutePath(path) ? path : dir_.path() + "/" + path;
}

bool TempWorld::listingsCanBeTakenOver() const
{
    const int fd =
        ::open(QFile::encodeName(root()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool named = fd >= 0 && library::listingsNameFolders(fd);
    if (fd >= 0)
        ::close(fd);
    return named;
}

QString TempWorld::createFile(const QString& path, const QByteArray& content)
{
    const QString full = absolute(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    // EXPECT, not ASSERT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << full.toStdString();
    file.write(content);
    return full;
}

QString TempWorld::createDir(const QString& path)
{
    const QString full = absolute(path);
    EXPECT_TRUE(QDir().mkpath(full)) << full.toStdString();
    return full;
}

QByteArray TempWorld::readFile(const QString& path) const
{
    QFile file(absolute(path));
    // A missing file reads as empty, so callers that must tell the two apart need exists().
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TempWorld::exists(const QString& path) const
{
    // QFileInfo::exists follows links and is false for a dangling one; the second test counts that
    // link as existing.
    return QFileInfo::exists(absolute(path)) || QFileInfo(absolute(path)).isSymLink();
}

void TempWorld::installLanguage()
{
    QFile english(QStringLiteral(KRELLIX_SOURCE_DIR "/resources/lang/english.lng"));
    ASSERT_TRUE(english.open(QIODevice::ReadOnly));
    createFile("program/language.lng", english.readAll());
}

void TempWorld::writePathDat(const QByteArray& content)
{
    createFile("program/path.dat", content);
}

void TempWorld::installGame()
{
    // The script logs to ../game-starts seen from its own folder, so the program must lie exactly
    // one level below the root for gameStartCount to find its records.
    makeExecutable(createFile("game/ET.exe", RecordingGame));
    createDir("game/etpro/demos");
}

void TempWorld::installNativeGame()
{
    makeExecutable(createFile("game/et.x86", RecordingGame));
}

void TempWorld::installLegacyGame(const QString& program)
{
    makeExecutable(createFile("game/" + program, RecordingGame));
}

int TempWorld::gameStartCount() const
{
    // The script renames N.args into place last, so each one counted has its program name and
    // config already written.
    return int(QDir(absolute("game-starts")).entryList({"*.args"}, QDir::Files).count());
}

bool TempWorld::waitForGameStart(GameStart& start, int count)
{
    if (!waitFor([&] { return gameStartCount() >= count; }))
        return false;
    const QString record = absolute(QStringLiteral("game-starts/%1").arg(count - 1));
    const QString arguments = record + QStringLiteral(".args");
    QStringList lines = QString::fromUtf8(readFile(arguments)).split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    const qsizetype cwd = lines.lastIndexOf(QStringLiteral("--cwd"));
    start.workingDirectory = cwd >= 0 && cwd + 1 < lines.size() ? lines[cwd + 1] : QString();
    start.program = QString::fromUtf8(readFile(record + ".program")).trimmed();
    start.arguments = lines.mid(0, cwd);
    start.config = readFile(record + ".cfg");
    start.demo = readFile(record + ".demo");
    start.replayFiles.clear();
    for (const QString& name : QDir(record + ".replay").entryList(QDir::Files))
        start.replayFiles[name] = readFile(record + ".replay/" + name);
    return true;
}

QStringList TempWorld::openedPaths(int count)
{
    const QString log = absolute("opened");
    // A timeout is not reported here; the caller gets the paths that did arrive and compares them.
    waitFor([&] { return QDir(log).entryList({"[0-9]*"}, QDir::Files).count() >= count; });
    QStringList paths;
    // Counts up by number because a listing sorted by name would put 10 before 2.
    for (int i = 0; QFileInfo::exists(log + "/" + QString::number(i)); ++i)
        paths << QString::fromUtf8(readFile(log + "/" + QString::number(i)));
    return paths;
}

} // namespace krellix::test
