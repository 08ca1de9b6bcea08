#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <stop_token>

namespace krellix::demo {

// The game's team numbers; players of any other (a game without teams) belong to none.
constexpr int AxisTeam = 1;
constexpr int AlliesTeam = 2;
constexpr int SpectatorTeam = 3;

// One player as the recording's first message lists them.
struct DemoPlayer
{
    DemoPlayer() = default;
    DemoPlayer(int clientNumber, QString name, int team)
        : name(std::move(name)), clientNumber(clientNumber), team(team)
    {
    }

    // The name first, so that the two numbers share a word: recordings list many players.
    QString name; // colour codes kept, as the game stores them
    int clientNumber = -1;
    int team = 0; // the game's team number

    bool operator==(const DemoPlayer&) const = default;
};

// What a demo recording tells about itself. A file that cannot be read as a recording gives
// `known == false`; the other fields then stay empty.
struct DemoDetails
{
    bool known = false;
    int protocol = 0;
    QString map;
    QString serverName;
    QString gameName;   // the mod's own name
    QString modFolder;  // the mod folder the server ran, from the system info
    QString modVersion; // empty when the recording does not say
    int recordingClient = -1;
    QString recordedBy; // the recording player's name
    QList<DemoPlayer> players;
    qint64 firstServerTime = 0; // milliseconds
    qint64 lastServerTime = 0;
    // The file ends without the end marker, between records or inside one (the game stopped
    // while it recorded): the details are those up to its last whole record.
    bool cutOff = false;
    QDateTime recordedAt; // the file's modification time

    qint64 lengthMs() const { return lastServerTime - firstServerTime; }
    bool operator==(const DemoDetails&) const = default;
};

// A demo's details as the cache, the loader and the tree hold them: one copy, however many
// hold it.
using SharedDetails = std::shared_ptr<const DemoDetails>;

// The details of every file of which nothing is known: one block for all of them.
const SharedDetails& nothingKnown();

// Reads the details of the recording at `path` (the path's bytes as the system knows them):
// the first record and the end of the file, whatever its length; every record's header only
// when the end is not sound, as when the file was cut off inside its last record. Never reads past
// the end of the file and never decodes more than the first message and the first fields of the
// first and last snapshot. Nothing is known when `stop` is requested before the end.
DemoDetails readDemoDetails(const QByteArray& path, std::stop_token stop = {});

} // namespace krellix::demo
