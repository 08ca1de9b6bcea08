/*
 * Builds a repeatable match in memory and keeps one copy of it on disk for the benchmarks to read.
 * The players are set up first, then snapshots are added 50 ms apart until an estimated size
 * reaches the one asked for, and writeDemoSnapshots turns both into bytes. Nothing is random, so
 * the same size gives the same input on each call. The file is made on the first request and its
 * path shared by later ones.
 */
#include "bench/syntheticmatch.h"

#include "tests/demowriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <iterator>
#include <memory>

namespace krellix {

namespace {

constexpr int Players = 12;
const char* const Names[Players] = {"^1Blaze", "^4Vortex", "^3Kestrel", "^2Rook",
                                    "^5Nyx",   "^6Tank",   "^1Ghost",   "^4Falcon",
                                    "^3Orbit", "^2Saber",  "^5Mako",    "^6Drift"};
// MP40, Thompson, Sten, Garand and Panzerfaust, as this game numbers its means of death.
constexpr int Weapons[] = {9, 10, 11, 12, 17};

} // namespace

QByteArray syntheticMatch(qint64 bytes)
{
    SyntheticDemo demo;
    demo.baselines = 0;
    demo.players.clear();
    // Even clients get 1 and odd ones 2 as the last value; the choice of victims below relies on
    // this split by parity.
    for (int client = 0; client < Players; ++client)
        demo.players.append({client, Names[client], 1 + client % 2});
    demo.timeLimit = "30";
    demo.configStrings = {{11, "9000"}};

    QList<SyntheticSnapshot> snapshots;
    qint64 size = 0;
    for (int i = 0; size < bytes; ++i) {
        SyntheticSnapshot snapshot;
        snapshot.serverTime = 10000 + i * 50;
        snapshot.deltaBack = i == 0 ? 0 : 1;
        for (int client = 0; client < Players; ++client) {
            const float angle = float(i) * 0.05f + float(client);
            snapshot.entities.append({.number = client,
                                      .weapon = 8,
                                      .x = 1000 * std::cos(angle),
                                      .y = 1000 * std::sin(angle),
                                      .z = 24});
        }
        // A kill every 3 s that lives six snapshots: each player in turn kills seven of the
        // other team, a spree of quick kills.
        const int kill = i / 60;
        // The victim's offset from the killer is odd (1, 3, 5, 7 or 9) and Players is even, so the
        // two always differ in parity. Kill 8: killer 8 / 7 % 12 = 1, victim (1 + 1 + 2 * 3) % 12
        // = 8.
        const int killer = kill / 7 % Players;
        if (i % 60 < 6)
            snapshot.entities.append(obituary(demo, 200 + kill % 50,
                                              (killer + 1 + 2 * (kill % 5)) % Players, killer,
                                              Weapons[kill % std::size(Weapons)]));
        if (i % 400 == 0)
            snapshot.commands = {"chat \"^3Kestrel^7: ^2nice one\" 2 0"};
        snapshots.append(snapshot);
        // Only this estimate ends the loop: 12 MiB gives 71,903 snapshots, about an hour of play.
        size += 175; // about a snapshot's size; the benchmark says the file's
    }
    return writeDemoSnapshots(demo, snapshots);
}

QByteArray syntheticMatchFile()
{
    static const auto folder = std::make_unique<QTemporaryDir>();
    // A failure is kept too: the empty path is returned from then on, without another try.
    static const QByteArray path = [] {
        const QByteArray bytes = syntheticMatch(SyntheticMatchBytes);
        const QString name = folder->filePath("synthetic.dm_84");
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0)
            return QByteArray();
        return QFile::encodeName(name);
    }();
    return path;
}

} // namespace krellix
