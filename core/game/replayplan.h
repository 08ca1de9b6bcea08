#pragma once

#include "core/cut/democutrunner.h"
#include "core/game/launchconfig.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace krellix::game {

// A moment of a demo to watch: from its first event to its last, as server times (both the same
// for one event).
struct Moment
{
    qint32 from = 0;
    qint32 to = 0;
    bool operator==(const Moment&) const = default;
};

// What the user asked to watch in a demo.
struct WatchRequest
{
    enum class Kind
    {
        FromHere, // the demo from the lead before the one moment to its end
        Reel,     // each moment in turn, from the lead before it to a little after it
    };
    Kind kind = Kind::FromHere;
    qint32 demoStart = 0;  // the server time of the demo's first snapshot
    qint64 leadMs = 0;     // how long before a moment the game starts playing it
    QList<Moment> moments; // in any order
};

// How long a reel goes on after each moment: the victim falls, the killer turns.
constexpr qint64 ReelTailMs = 3000;

// Where a replay's files go: its cuts where the game's demo command looks for demos, a reel's
// configs where its exec command looks.
struct ReplayFolders
{
    QString demoFolder;
    QString modFolder;
};

// A config of a reel's later part: its path and its text.
struct ConfigFile
{
    QString path;
    QString text;
};

// How the game plays what was asked. `cuts` are made first, into names of their own that take
// no file's place (none when the demo itself plays from its start: the moment lies within the
// lead of it); then the launch plays the first with `launch`, and each part of a reel runs the
// config of the next (`reelConfigs`, to be written with the launch's) once it has played, the
// last none: the game goes back to its menu. When a cut cannot be made, `fallback` plays the
// whole demo instead, fast up to the lead before the first moment.
struct ReplayPlan
{
    QList<cut::CutInto> cuts;
    LaunchSettings launch;
    QList<ConfigFile> reelConfigs;
    LaunchSettings fallback;
};

// `demoPath` is the demo's path; `settings` the launch's options for it, its path below the
// demo folder included; `header` the one every config begins with.
ReplayPlan planReplay(const WatchRequest& request, const QString& demoPath,
                      const LaunchSettings& settings, const QString& header,
                      const ReplayFolders& folders);

// What replays left in the folders, with the seek config of a fast run: the files to remove
// once no game Krellix started plays.
QStringList replayLeftovers(const ReplayFolders& folders);

} // namespace krellix::game
