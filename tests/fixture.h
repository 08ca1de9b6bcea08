#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace krellix::test {

// A fresh temporary world per test: a program directory, a game directory whose ET.exe
// records how it was started, a fake xdg-open on PATH that records what it was asked to open,
// and the test's own trash (XDG_DATA_HOME), lock (XDG_RUNTIME_DIR), home folder (HOME),
// config folder (XDG_CONFIG_HOME) and cache folder (XDG_CACHE_HOME).
class TempWorld : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString root() const { return dir_.path(); }
    QString programDir() const { return dir_.path() + "/program"; }
    QString gameDir() const { return dir_.path() + "/game"; }
    QString modDir() const { return gameDir() + "/etpro"; }
    QString demoDir() const { return modDir() + "/demos"; }
    QString dataHome() const { return dir_.path() + "/data"; }
    QString runtimeDir() const { return dir_.path() + "/runtime"; }
    QString homeDir() const { return dir_.path() + "/home"; }
    QString configHome() const { return dir_.path() + "/config"; }
    QString cacheHome() const { return dir_.path() + "/cache"; }
    // The native game's mod folder, in the player's home path, and ET: Legacy's home path and
    // its own mod's folder there.
    QString homeModDir() const { return homeDir() + "/.etwolf/etpro"; }
    QString legacyHome() const { return homeDir() + "/.etlegacy"; }
    QString legacyModDir() const { return legacyHome() + "/legacy"; }

    // Paths are relative to the temporary root unless absolute.
    QString createFile(const QString& path, const QByteArray& content = {});
    QString createDir(const QString& path);
    QByteArray readFile(const QString& path) const;
    bool exists(const QString& path) const;
    QString absolute(const QString& path) const;
    // True when a rescan of the demo folder may take listings over: on ext4, XFS and tmpfs,
    // whose folders the system watches.
    bool listingsCanBeTakenOver() const;

    // The English language file in the program directory, and path.dat naming the game.
    void installLanguage();
    void writePathDat(const QByteArray& content);
    void installGame();       // ET.exe that records its start, and the mod's demo folder
    void installNativeGame(); // et.x86 that records its start; its files are in homeModDir()
    // ET: Legacy's client under `program` that records its start; its files are in
    // legacyModDir().
    void installLegacyGame(const QString& program = QStringLiteral("etl.x86_64"));

    // What the recording game saw at its last start: its arguments one per line, its
    // working directory, its own name, the temporary config it found, the demo that the
    // config's demo command opened and a replay's files, by name. Waits up to 5 s for the record.
    struct GameStart
    {
        QStringList arguments;
        QString workingDirectory;
        QString program;
        QByteArray config;
        QByteArray demo;
        QMap<QString, QByteArray> replayFiles;
    };
    bool waitForGameStart(GameStart& start, int count = 1);
    int gameStartCount() const;

    // The paths the fake xdg-open was asked to open, in order. Waits up to 5 s for `count`.
    QStringList openedPaths(int count);

private:
    QTemporaryDir dir_;
    QString savedCurrentDir_;
    QByteArray savedPath_, savedDataHome_, savedRuntimeDir_, savedHome_, savedConfigHome_,
        savedCacheHome_;
};

} // namespace krellix::test
