#pragma once

#include "core/players/demofigures.h"
#include "core/players/momentfilter.h"
#include "core/players/namejoins.h"
#include "core/players/playerrecord.h"

#include <QBitArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace krellix::players {

// The players of the library: every demo's figures of its players and its moments, each demo a
// few rows of numbers (names, maps and weapons held once as numbers), added up on demand over
// the demos a search found (the players' list on a few threads). Not thread-safe: build it and
// use it on one thread.
class PlayerTable
{
public:
    // What the table keeps of a demo beside its players, for its figures by map and by month
    // and for its moments.
    struct DemoInfo
    {
        QString map;
        QDateTime recordedAt; // invalid when not known
        qint64 firstServerTime = 0;
        qint64 lengthMs = -1; // -1 when not known
    };

    // The demo that the caller numbers `demo`: what it tells of its players replaces what was
    // known of it.
    void setDemo(qint32 demo, const DemoFigures& figures, const DemoInfo& info);
    void removeDemo(qint32 demo);

    // Every player of the demos set in `demos` (by number), under the joins: one record per
    // name that is joined to none, its lists cut to `most` names each.
    QList<PlayerRecord> records(const QBitArray& demos, const NameJoins& joins, int most = 3) const;
    // The player `name` names, written any way (or the one it is joined to), over those demos;
    // none when the player is in none of them.
    std::optional<PlayerPage> page(const QString& name, const QBitArray& demos,
                                   const NameJoins& joins) const;
    // The moments of those demos that `filter` asks for: the first `most` of them in `order`.
    MomentList moments(const QBitArray& demos, const MomentFilter& filter, const NameJoins& joins,
                       MomentOrder order, qsizetype most) const;

private:
    using Id = quint32;
    static constexpr Id None = ~Id(0);
    // Kills of one player by another, or with one weapon, as a byte: this many and more are
    // kept apart, exactly.
    static constexpr quint8 ManyKills = 255;

    struct Demo
    {
        quint32 firstLine = 0;   // in lines_
        quint32 firstCell = 0;   // in kills_: the lines' kills of each other, row by row
        quint32 firstWeapon = 0; // in weaponIds_
        quint32 firstUse = 0;    // in uses_: each line's kills by weapon, line after line
        quint32 firstMoment = 0; // in moments_
        quint16 lines = 0;
        quint16 weapons = 0;
        quint16 moments = 0;
        bool set = false;
        bool recordedAtKnown = false;
        Id map = None;
        qint32 month = 0; // year * 12 + the month's number less one, where recorded at is known
        qint32 firstServerTime = 0;
        qint32 lengthMs = -1;
        qint64 recordedAtMs = 0;
    };

    struct Line
    {
        Id name = None; // a spelling
        quint16 kills = 0;
        quint16 deaths = 0;
        quint16 teamKills = 0;
        quint16 suicides = 0;
        quint16 bestMultiKill = 0;
        quint16 bestSpree = 0;
        quint16 uses = 0;  // weapons killed with, in uses_
        quint16 useAt = 0; // where the first is in uses_, from the demo's first on
    };

    struct Use
    {
        quint8 weapon = 0; // the demo's own index
        quint8 kills = 0;
    };

    struct StoredMoment
    {
        // A multi-kill's or a spree's weapons, one bit each of the demo's first 64; an
        // objective's target, a text.
        quint64 detail = 0;
        qint32 startServerTime = 0;
        qint32 endServerTime = 0;
        quint16 kills = 0;
        quint8 kind = 0;      // a MomentKind
        quint8 objective = 0; // a demo::ObjectiveAction
        quint8 team = 0;
        qint8 line = -1;
    };

    // What adding up a set of lines gives, for one player.
    struct Sums;
    // Every spelling's player under the joins: a key's number.
    std::vector<Id> playersOf(const NameJoins& joins) const;
    // Each key's spelling of the most demos.
    std::vector<Id> shownSpellings() const;
    std::vector<Id> spellingsOf(const Demo& demo) const; // each once
    Id textId(const QString& text);
    Id spellingId(const QString& name);
    quint32 killsAt(quint32 cell) const;
    quint32 killsOf(quint32 use) const;
    // Adds a line to a player's sums; `owners` gives the player of each line of lines_.
    void add(Sums& sums, qint32 demo, int line, const std::vector<Id>& owners) const;
    PlayerRecord recordOf(Id player, Sums& sums, const NameJoins& joins,
                          const std::vector<Id>& shown, int most) const;
    LibraryMoment momentOf(qint32 demo, const StoredMoment& moment, const std::vector<Id>& playerOf,
                           const std::vector<Id>& shown) const;

    std::vector<Demo> demos_;
    std::vector<Line> lines_;
    std::vector<quint8> kills_;
    std::vector<Id> weaponIds_; // texts
    std::vector<Use> uses_;
    std::vector<StoredMoment> moments_;
    QHash<quint32, quint32> manyKills_; // by cell of kills_
    QHash<quint32, quint32> manyUses_;  // by index of uses_

    // Texts (maps, weapons, targets) and names held once.
    std::vector<QString> texts_;
    QHash<QString, Id> textIds_;
    // Names as written without colour codes, and the keys they give (nameKey()).
    std::vector<QString> spellings_;
    std::vector<Id> keyOfSpelling_;
    std::vector<int> spellingDemos_; // how many demos of the table have each
    QHash<QString, Id> spellingIds_;
    std::vector<QString> keys_;
    QHash<QString, Id> keyIds_;
};

} // namespace krellix::players
