#pragma once

#include "core/demo/demodetails.h"
#include "core/demo/demoevents.h"
#include "core/players/demofigures.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

namespace krellix::store {

// What the search knows of one demo: its details once read, its players' kills and deaths
// once indexed. Texts as the game wrote them, colour codes and all.
struct DemoSearchFacts
{
    QString map;
    QString server;
    QString mod;       // the mod's own name
    QString modFolder; // the folder the server ran it from
    QStringList players;
    QStringList killers; // players who killed at least once
    QStringList victims; // players who died at least once
    QStringList weapons; // the means of death of the kills, as the mod names them
    // The most kills of each player's best multi-kill and best spree, by player; only players
    // with one.
    QHash<QString, int> multiKills;
    QHash<QString, int> sprees;
    bool teamKill = false;
    bool dynamite = false;      // the game announced dynamite planted or defused
    bool objective = false;     // the game announced what happened to an objective
    qint64 lengthMs = -1;       // -1 when not known
    qint64 firstServerTime = 0; // of the first snapshot, where the length is known
    QDateTime recordedAt;
    bool indexed = false;         // the kills are known
    players::DemoFigures figures; // once indexed
};

// The name the search knows a player by: their own, or for a nameless one the client's
// ("client 3"), as the panel shows them.
QString searchedName(const QString& name, int clientNumber);

// What the details alone tell the search, before the demo is indexed.
DemoSearchFacts searchFactsOf(const demo::DemoDetails& details);
// What the search knows of an indexed demo.
DemoSearchFacts searchFactsOf(const demo::DemoDetails& details, const demo::DemoEvents& events);

} // namespace krellix::store
