#include "sys/startedgames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <optional>

namespace krellix {

namespace {

// A process as the system knows it while it runs: one line of the record.
struct GameProcess
{
    QByteArray boot; // the boot's id: process ids and start times count from a boot
    qint64 pid = 0;
    qint64 startTicks = 0; // clock ticks from the boot to the start of the process

    QByteArray line() const
    {
        return boot + ' ' + QByteArray::number(pid) + ' ' + QByteArray::number(startTicks);
    }
    bool operator==(const GameProcess&) const = default;
};

QByteArray bootId()
{
    QFile file(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// The process `pid` as it runs now; none when no process has that id, or when it has ended and
// waits to be reaped.
std::optional<GameProcess> runningProcess(const QByteArray& boot, qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || boot.isEmpty() || !stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The program's name, in parentheses, may hold spaces and parentheses of its own: the
    // fields are counted from after the last one, the state first and the start time 20th.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    bool ok = false;
    const qint64 startTicks = fields.size() > 19 ? fields[19].toLongLong(&ok) : 0;
    if (!ok || fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    return GameProcess{boot, pid, startTicks};
}

QList<GameProcess> readRecord(const QString& path)
{
    QList<GameProcess> games;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return games;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        bool pidOk = false, ticksOk = false;
        if (parts.size() != 3)
            continue;
        const GameProcess game{parts[0], parts[1].toLongLong(&pidOk),
                               parts[2].toLongLong(&ticksOk)};
        if (pidOk && ticksOk)
            games.append(game);
    }
    return games;
}

// Replaced whole, so that a Krellix that ends in the middle leaves the earlier record.
bool writeRecord(const QString& path, const QList<GameProcess>& games)
{
    if (games.isEmpty())
        return !QFileInfo::exists(path) || QFile::remove(path);
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const GameProcess& game : games)
        file.write(game.line() + '\n');
    return file.commit();
}

// The recorded games that still play.
QList<GameProcess> stillPlaying(const QList<GameProcess>& games, const QByteArray& boot)
{
    QList<GameProcess> playing;
    for (const GameProcess& game : games) {
        if (runningProcess(boot, game.pid) == game)
            playing.append(game);
    }
    return playing;
}

} // namespace

bool StartedGames::add(qint64 pid) const
{
    const QByteArray boot = bootId();
    const std::optional<GameProcess> game = runningProcess(boot, pid);
    // A game that has already ended needs nothing kept for it.
    if (!game)
        return true;
    QList<GameProcess> games = stillPlaying(readRecord(recordFile_), boot);
    games.append(*game);
    return writeRecord(recordFile_, games);
}

bool StartedGames::anyPlaying() const
{
    const QList<GameProcess> recorded = readRecord(recordFile_);
    const QList<GameProcess> playing = stillPlaying(recorded, bootId());
    // A record of no game that plays goes.
    if (playing.isEmpty() || playing != recorded)
        writeRecord(recordFile_, playing);
    return !playing.isEmpty();
}

} // namespace krellix
