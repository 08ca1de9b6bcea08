#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace krellix {

// A player in the game state of a synthetic recording.
struct SyntheticPlayer
{
    int clientNumber = 0;
    QByteArray name;
    int team = 0;
};

// What a synthetic recording holds. The writer packs it as the game's recorder does: a game
// state record, then one snapshot record per server time, then the end marker.
struct SyntheticDemo
{
    int protocol = 84; // also picks the player strings' place and the entity fields
    QByteArray map = "oasis";
    QByteArray serverName = "^1Krellix ^7test server";
    QByteArray gameName = "etpro";
    QByteArray modFolder = "etpro";
    QByteArray version = "3.2.6";
    QList<SyntheticPlayer> players = {{0, "^2Recorder", 1}};
    int recordingClient = 0;
    int baselines = 6; // entities the game state gives a baseline, which the reader passes over
    QList<qint32> serverTimes = {10000, 10050, 10100};
    QList<QByteArray> serverCommands = {"print \"hello\""}; // before each snapshot
    qint32 commandSequence = 0; // the game state's; writeDemoSnapshots numbers on from it
    qint64 fileSize = 0; // when above the natural size, the snapshot records are filled up to it
    bool endMarker = true;
    QByteArray timeLimit;                            // minutes, in the server info when set
    QList<std::pair<int, QByteArray>> configStrings; // more config strings in the game state
};

// An entity in a synthetic snapshot: the fields that tell an event, and a place.
struct SyntheticEntity
{
    int number = 0;
    int type = 1;  // a player; the event base plus an event for an event entity
    int flags = 0; // eFlags
    int time = 0;
    int time2 = 0;
    int eventParm = 0;
    int otherEntity = 0;
    int otherEntity2 = 0;
    int weapon = 0;
    int loopSound = 0;
    // This game's only: what a popup message says.
    int density = 0;
    int teamNum = 0;
    int effect1Time = 0;
    int effect2Time = 0;
    int effect3Time = 0;
    // Written as the engine writes floats: whole numbers in 13 bits, others in full.
    float x = 0;
    float y = 0;
    float z = 0;
};

// A snapshot message of a synthetic recording, written as a change of an earlier one.
struct SyntheticSnapshot
{
    qint32 serverTime = 0;
    QList<SyntheticEntity> entities; // every entity in view, by rising number
    QList<QByteArray> commands;      // server commands before it, numbered on from the last
    bool resendCommands = false;     // the previous message's commands come again first
    int deltaBack = 1;               // the messages back to the snapshot it changes; 0: none
};

// A recording of `demo`'s game state (with `baselines` given for those entities) followed by
// one message per snapshot. Each message changes the snapshot it names entity by entity, as the
// server does; the player state changes a few fields and arrays in each.
QByteArray writeDemoSnapshots(const SyntheticDemo& demo, const QList<SyntheticSnapshot>& snapshots,
                              const QList<SyntheticEntity>& baselines = {});

// The recording's bytes.
QByteArray writeDemo(const SyntheticDemo& demo);

// Writes `demo` without its end marker, followed by `extraRecords` records of one byte: a
// recording whose records take seconds to walk.
bool writeLongDemo(const QString& path, const SyntheticDemo& demo, qint64 extraRecords);
// Single records, for recordings put together by hand: a snapshot at `serverTime`, or the
// demo's server commands alone.
QByteArray writeSnapshotRecord(const SyntheticDemo& demo, qint32 serverTime, qint32 sequence);
QByteArray writeCommandRecord(const SyntheticDemo& demo, qint32 sequence);

// `count` server times `step` milliseconds apart from `first`.
QList<qint32> serverTimesFrom(qint32 first, int count, qint32 step);

// An obituary entity as the mod `demo` names sends it: its type and the fields that carry the
// victim, the killer (1022 for the world) and the means of death differ between mods.
SyntheticEntity obituary(const SyntheticDemo& demo, int number, int victim, int killer, int means);

// A popup message entity of this game (EV_POPUPMESSAGE) as the mod `demo` names sends it: its
// popup type, the effect times that say what and which, and the team in teamNum and density.
SyntheticEntity popupMessage(const SyntheticDemo& demo, int number, int type, int how, int which,
                             int team, int density = 0);

} // namespace krellix
