#pragma once

#include <QByteArray>
#include <QList>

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
    qint64 fileSize = 0; // when above the natural size, the snapshot records are filled up to it
    bool endMarker = true;
};

// The recording's bytes.
QByteArray writeDemo(const SyntheticDemo& demo);

// Single records, for recordings put together by hand: a snapshot at `serverTime`, or the
// demo's server commands alone.
QByteArray writeSnapshotRecord(const SyntheticDemo& demo, qint32 serverTime, qint32 sequence);
QByteArray writeCommandRecord(const SyntheticDemo& demo, qint32 sequence);

// `count` server times `step` milliseconds apart from `first`.
QList<qint32> serverTimesFrom(qint32 first, int count, qint32 step);

} // namespace krellix
