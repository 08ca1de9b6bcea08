#pragma once

#include "core/players/demofigures.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace krellix::players {

// What a player did over some demos: their scoreboards' lines added up, the best of their
// multi-kills and sprees.
struct PlayerFigures
{
    int demos = 0;
    int kills = 0;
    int deaths = 0;
    int teamKills = 0;
    int suicides = 0;
    int bestMultiKill = 0;
    int bestSpree = 0;

    // Kills per death; the kills themselves for a player who never died.
    double killsPerDeath() const { return deaths > 0 ? double(kills) / deaths : kills; }
    bool operator==(const PlayerFigures&) const = default;
};

// A name and how often: a weapon and its kills, a map and its demos, a player and the kills of
// them or by them.
struct Tally
{
    QString name;
    int count = 0;

    bool operator==(const Tally&) const = default;
};

// One player of the library: the figures of a name and of the names joined to it.
struct PlayerRecord
{
    QString key;            // the name Krellix knows the player by (nameKey())
    QString name;           // as shown: without colour codes, as written in most of the demos
    QStringList joined;     // the names joined to it, as shown
    QStringList joinedKeys; // the same, as Krellix knows them
    PlayerFigures figures;
    // The most first; ties by name. Whom they killed and who killed them: kills of other teams'
    // players only.
    QList<Tally> weapons; // by the kills made with each
    QList<Tally> maps;    // by the demos on each
    QList<Tally> victims;
    QList<Tally> killers;

    bool operator==(const PlayerRecord&) const = default;
};

// The figures of a part of a player's demos: those of a map, or of a month.
struct FiguresOf
{
    QString what; // the map, or the month as yyyy-MM
    PlayerFigures figures;

    bool operator==(const FiguresOf&) const = default;
};

// One moment of the library: a highlight of one of its demos.
struct LibraryMoment
{
    qint32 demo = -1; // the number the table knows the demo by
    QString demoPath; // where the demo is, for whoever knows it: the table leaves it empty
    MomentKind kind = MomentKind::MultiKill;
    QString player; // as shown; empty for an objective that names nobody
    QString playerKey;
    int kills = 0;
    qint32 startServerTime = 0;
    qint32 endServerTime = 0;
    demo::ObjectiveAction objective = demo::ObjectiveAction::None;
    int team = 0;
    QString target;
    QStringList weapons; // of a multi-kill's or a spree's kills
    QString map;
    QDateTime recordedAt;     // invalid when not known
    qint64 demoStart = 0;     // the demo's first snapshot's server time
    qint64 demoLengthMs = -1; // -1 when not known
};

// In which order a list of moments comes: the most kills first (objectives, of none, after
// the others), or the newest demos first; the same either way by the demos' dates, the newest
// first, then by their times.
enum class MomentOrder
{
    Biggest,
    Newest,
};

// The moments a list asked for: the first of them in the order asked, and how many there are.
struct MomentList
{
    QList<LibraryMoment> moments;
    qsizetype total = 0;
};

// A player's page: their record with every weapon, map and opponent, their figures by map
// (most demos first) and by month (in order), and their moments in the order of the demos and
// of their times.
struct PlayerPage
{
    PlayerRecord record;
    QList<FiguresOf> maps;
    QList<FiguresOf> months;
    QList<LibraryMoment> moments;
};

} // namespace krellix::players
