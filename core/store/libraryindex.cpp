/*
 * Stores what was read from each demo in three SQLite tables and gives it back in the forms its
 * callers need. A demo's row holds its stamp, details and summaries, its player rows and packed
 * kill list refer to that row's id, and callers name the demo by digest. Changes go through
 * changing() and reads through guarded(), each handing a connection to a callback that answers
 * false on failure. write() decides the column contents, the player order and the flags that
 * read(), readSearchFacts() and readDetails() rely on, so a change to one side must be matched on
 * the other.
 */
#include "core/store/libraryindex.h"

#include "core/demo/announcements.h"
#include "core/demo/colourcodes.h"
#include "core/demo/highlights.h"
#include "core/store/libraryindexjobs.h"
#include "core/store/packedkills.h"
#include "core/store/playerfacts.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <tuple>
#include <vector>

namespace krellix::store {

namespace {

// What the objectives column holds: one flag for any objective announced, one for dynamite.
// The search asks for the player's best multi-kill and spree, kept beside their tallies so that
// the facts of every demo are read without unpacking its kills.
constexpr qint64 AnyObjective = 1;
// A bit of its own beside AnyObjective: a demo with a dynamite announcement stores 1 | 2 = 3, one
// with other announcements only stores 1, and one with none stores 0.
constexpr qint64 Dynamite = 2;

// Joins the weapon names into one column. An empty list is stored as an empty string, which
// split() would turn into a list of one empty name, so the readers test for emptiness before they
// split.
const QChar WeaponSeparator = u'\n';

// The columns detailsOf() reads, from the given one on.
const QString DetailsColumns =
    QStringLiteral("known, protocol, map, server, game_name, mod_folder, mod_version,"
                   " recording_client, recorded_by, first_time, last_time, recorded_at");

// Reads by offset, so the order here must stay that of DetailsColumns. `first` is the number of
// columns the query selects before them: read() has 13, which puts recorded_at at 24, and
// readDetails() has 2. When the details are not known, the rest stays at its defaults, as write()
// stored null for it. The players are in another table and are added by the callers.
demo::DemoDetails detailsOf(const QSqlQuery& row, int first)
{
    demo::DemoDetails d;
    d.known = row.value(first).toBool();
    if (!d.known)
        return d;
    d.protocol = row.value(first + 1).toInt();
    d.map = row.value(first + 2).toString();
    d.serverName = row.value(first + 3).toString();
    d.gameName = row.value(first + 4).toString();
    d.modFolder = row.value(first + 5).toString();
    d.modVersion = row.value(first + 6).toString();
    d.recordingClient = row.value(first + 7).toInt();
    d.recordedBy = row.value(first + 8).toString();
    d.firstServerTime = row.value(first + 9).toLongLong();
    d.lastServerTime = row.value(first + 10).toLongLong();
    // A null would convert to 0 and pass for a recording made in 1970.
    if (!row.isNull(first + 11))
        d.recordedAt = QDateTime::fromMSecsSinceEpoch(row.value(first + 11).toLongLong());
    return d;
}

} // namespace

// Gives the file stamp and reader version stored for each demo, by digest, and whether its figures
// are there. The figures themselves stay in the database: the query selects only whether the
// column is filled.
QHash<QByteArray, IndexedStamp> LibraryIndex::stamps()
{
    QHash<QByteArray, IndexedStamp> stamps;
    guarded(
        [&](store::IndexConnection& c) {
            // Starts from nothing each time the callback runs, so that rows from an attempt that
            // failed halfway cannot mix with those of another.
            stamps.clear();
            QSqlQuery query = c.prepared(QStringLiteral(
                "SELECT digest, size, modified_ns, inode, changed_ns, reader, figures IS NOT NULL"
                " FROM demo"));
            if (!c.run(query))
                return false;
            // SQLite's integers are signed, so write() stores the inode as a qint64; the cast back
            // restores the same 64 bits, even for an inode whose stored value is negative.
            while (query.next())
                stamps.insert(
                    query.value(0).toByteArray(),
                    {library::FileStamp{query.value(1).toLongLong(), query.value(2).toLongLong(),
                                        quint64(query.value(3).toLongLong()),
                                        query.value(4).toLongLong()},
                     query.value(5).toInt(), query.value(6).toBool()});
            return c.finished(query);
        },
        false);
    return stamps;
}

// Replaces the demo's whole entry in one transaction: the old row goes, then the demo's row, its
// players and its kill list are inserted. A failure at any step rolls everything back, so an
// earlier entry for the digest is still there afterwards.
bool LibraryIndex::write(const IndexedDemo& demo)
{
    return changing(
        [&](store::IndexConnection& c) {
            if (!c.begin())
                return false;
            // A lambda called on the spot, so that every early return inside it leads to the one
            // rollback below.
            const bool written = [&] {
                QSqlQuery removal = c.prepared(QStringLiteral("DELETE FROM demo WHERE digest=?"));
                removal.addBindValue(demo.digest);
                if (!c.run(removal))
                    return false;

                const demo::DemoDetails& d = demo.details;
                const demo::DemoEvents& e = demo.events;
                // The packing has two halves that are stored apart: the weapon names in the demo's
                // row, where the search finds them without unpacking, and the kills in kill_list.
                // unpackKills() needs both from the same packing.
                const PackedKills packed = packKills(e.events);
                const players::DemoFigures figures = players::demoFiguresOf(e);
                const auto teamKills = std::count_if(
                    e.events.cbegin(), e.events.cend(), [](const demo::DemoEvent& event) {
                        return event.kind == demo::DemoEventKind::TeamKill;
                    });
                qint64 objectives = 0;
                for (const demo::DemoEvent& event : e.events) {
                    if (event.kind == demo::DemoEventKind::Announcement)
                        objectives |=
                            AnyObjective | (demo::isDynamite(event.objective) ? Dynamite : 0);
                }
                const QVariant none;
                // Unknown details are stored as null rather than as the defaults of an unread
                // DemoDetails. The events' own columns are filled either way, since they come from
                // a separate reading with its own error.
                const auto detail = [&](const QVariant& value) { return d.known ? value : none; };
                // Each name stands beside its value, and both the column list and the bindings are
                // made from this array in the same order. A column added here needs no other
                // change to the INSERT, but the table must have it.
                const std::pair<const char*, QVariant> columns[] = {
                    {"digest", demo.digest},
                    {"size", demo.stamp.size},
                    {"modified_ns", demo.stamp.modifiedNs},
                    {"inode", qint64(demo.stamp.inode)},
                    {"changed_ns", demo.stamp.changedNs},
                    {"reader", demo.readerVersion},
                    {"known", d.known},
                    {"protocol", detail(d.protocol)},
                    {"map", detail(d.map)},
                    {"server", detail(d.serverName)},
                    {"game_name", detail(d.gameName)},
                    {"mod_folder", detail(d.modFolder)},
                    {"mod_version", detail(d.modVersion)},
                    {"recording_client", detail(d.recordingClient)},
                    {"recorded_by", detail(d.recordedBy)},
                    {"first_time", detail(d.firstServerTime)},
                    {"last_time", detail(d.lastServerTime)},
                    {"recorded_at", d.known && d.recordedAt.isValid()
                                        ? QVariant(d.recordedAt.toMSecsSinceEpoch())
                                        : none},
                    {"events_error", int(e.error)},
                    {"events_protocol", e.protocol},
                    {"events_game_name", e.gameName},
                    {"events_recording_client", e.recordingClient},
                    {"events_first_time", e.firstServerTime},
                    {"events_last_time", e.lastServerTime},
                    {"team_kills", qint64(teamKills)},
                    {"weapons", packed.weapons.join(WeaponSeparator)},
                    {"objectives", objectives},
                    {"figures", packFigures(figures)},
                };
                QStringList names;
                for (const auto& column : columns)
                    names.append(QLatin1String(column.first));
                // One placeholder is written out and the others repeated: three columns would give
                // "?,?,?". The names can go into the text unbound because they are the literals
                // above.
                QSqlQuery insert = c.prepared(
                    QStringLiteral("INSERT INTO demo (%1) VALUES (?%2)")
                        .arg(names.join(u','), QStringLiteral(",?").repeated(names.size() - 1)));
                for (const auto& column : columns)
                    insert.addBindValue(column.second);
                if (!c.run(insert))
                    return false;
                // The player rows and the kill list refer to the demo by this id, so its row has
                // to be inserted first.
                const qint64 id = insert.lastInsertId().toLongLong();

                // Each client's most kills in a multi-kill and in a spree.
                QHash<int, std::pair<int, int>> best;
                for (const demo::Highlight& highlight : findHighlights(e)) {
                    if (highlight.kind == demo::HighlightKind::Objective)
                        continue;
                    auto& [multiKill, spree] = best[highlight.player];
                    // Objectives were skipped above, so whatever is not a spree counts as a
                    // multi-kill. A client with multi-kills of 3 and 5 and a spree of 8 ends up
                    // with 5 and 8.
                    int& most = highlight.kind == demo::HighlightKind::Spree ? spree : multiKill;
                    most = std::max(most, highlight.kills());
                }
                QSqlQuery player = c.prepared(QStringLiteral(
                    "INSERT INTO player (demo, position, client, name, plain_name, team, kills,"
                    " deaths, in_details, in_events, best_multikill, best_spree)"
                    " VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"));
                int position = 0;
                // Adds one player row, numbering the rows across both loops below. The values must
                // follow the order of the INSERT's columns; once the query has run, binding starts
                // again at the first placeholder.
                const auto addPlayer = [&](const demo::PlayerTally& p, bool inDetails,
                                           bool inEvents) {
                    // A client without highlights gets 0 for both, which readSearchFacts() takes
                    // as no feat.
                    const auto [multiKill, spree] = best.value(p.clientNumber);
                    for (const QVariant& value :
                         {QVariant(id), QVariant(position++), QVariant(p.clientNumber),
                          QVariant(p.name), QVariant(demo::colourless(p.name)), QVariant(p.team),
                          QVariant(p.kills), QVariant(p.deaths), QVariant(inDetails),
                          QVariant(inEvents), QVariant(multiKill), QVariant(spree)})
                        player.addBindValue(value);
                    return c.run(player);
                };
                const auto tallyOf = [&](int client) {
                    return std::find_if(
                        e.players.cbegin(), e.players.cend(),
                        [&](const demo::PlayerTally& t) { return t.clientNumber == client; });
                };
                // The players of the details come first, in their own order, so that sorting by
                // position gives that order back. A client that the events saw too gets a single
                // row with both flags set: name and team are taken from the details, kills and
                // deaths from the tally. Without a tally both counts stay as PlayerTally sets
                // them.
                for (const demo::DemoPlayer& listed : d.players) {
                    const auto tally = tallyOf(listed.clientNumber);
                    const bool tallied = tally != e.players.cend();
                    demo::PlayerTally p{listed.clientNumber, listed.name, listed.team};
                    if (tallied)
                        std::tie(p.kills, p.deaths) = std::pair(tally->kills, tally->deaths);
                    if (!addPlayer(p, true, tallied))
                        return false;
                }
                // Then the clients that only the events saw. If the details list 5 and 2 and the
                // events tally 2, 3 and 5, the first loop stores 5 and 2 and this one adds 3.
                for (const demo::PlayerTally& tally : e.players) {
                    const bool listed = std::any_of(d.players.cbegin(), d.players.cend(),
                                                    [&](const demo::DemoPlayer& p) {
                                                        return p.clientNumber == tally.clientNumber;
                                                    });
                    if (!listed && !addPlayer(tally, false, true))
                        return false;
                }

                // Stored even when the demo has no kills: read() takes a missing row for a
                // failure.
                QSqlQuery kills =
                    c.prepared(QStringLiteral("INSERT INTO kill_list (demo, packed) VALUES (?,?)"));
                kills.addBindValue(id);
                kills.addBindValue(packed.kills);
                return c.run(kills);
            }();
            // A commit that fails ends in the rollback too, so that no transaction stays open on
            // the connection.
            if (written && c.commit())
                return true;
            c.database.rollback();
            return false;
        },
        true);
}

// Removes all the given demos or none: one failing statement undoes those before it. A digest that
// is not in the index matches no row and is no failure.
bool LibraryIndex::remove(const QList<QByteArray>& digests)
{
    return changing(
        [&](store::IndexConnection& c) {
            if (!c.begin())
                return false;
            QSqlQuery removal = c.prepared(QStringLiteral("DELETE FROM demo WHERE digest=?"));
            for (const QByteArray& digest : digests) {
                removal.addBindValue(digest);
                if (!c.run(removal)) {
                    c.database.rollback();
                    return false;
                }
            }
            return c.commit();
        },
        false);
}

// Puts a demo together again from its three tables. None comes back both for a digest that is not
// in the index and for a read that failed; only the callback's answer to guarded() differs.
std::optional<IndexedDemo> LibraryIndex::read(const QByteArray& digest)
{
    std::optional<IndexedDemo> found;
    guarded(
        [&](store::IndexConnection& c) {
            found.reset();
            QSqlQuery demo = c.prepared(
                QStringLiteral("SELECT id, size, modified_ns, inode, changed_ns, events_error,"
                               " events_protocol, events_game_name, events_recording_client,"
                               " events_first_time, events_last_time, weapons, reader, %1"
                               " FROM demo WHERE digest=?")
                    .arg(DetailsColumns));
            demo.addBindValue(digest);
            // Without a row, finished() tells the two cases apart: true when the digest is simply
            // not there, false when the query failed.
            if (!c.run(demo) || !demo.next())
                return c.finished(demo);
            IndexedDemo indexed;
            const qint64 id = demo.value(0).toLongLong();
            indexed.digest = digest;
            indexed.stamp = {demo.value(1).toLongLong(), demo.value(2).toLongLong(),
                             quint64(demo.value(3).toLongLong()), demo.value(4).toLongLong()};
            demo::DemoEvents& e = indexed.events;
            e.error = demo::DemoEventsError(demo.value(5).toInt());
            e.protocol = demo.value(6).toInt();
            e.gameName = demo.value(7).toString();
            e.recordingClient = demo.value(8).toInt();
            e.firstServerTime = demo.value(9).toInt();
            e.lastServerTime = demo.value(10).toInt();
            const QString weapons = demo.value(11).toString();
            indexed.readerVersion = demo.value(12).toInt();
            indexed.details = detailsOf(demo, 13);

            QSqlQuery players = c.prepared(
                QStringLiteral("SELECT client, name, team, kills, deaths, in_details, in_events"
                               " FROM player WHERE demo=? ORDER BY position"));
            players.addBindValue(id);
            if (!c.run(players))
                return false;
            while (players.next()) {
                // One row can feed both lists: in_details puts the player among the details'
                // players, in_events among the events' tallies. A player in both therefore has the
                // same name and team in each.
                const demo::PlayerTally tally{players.value(0).toInt(), players.value(1).toString(),
                                              players.value(2).toInt(), players.value(3).toInt(),
                                              players.value(4).toInt()};
                if (players.value(5).toBool())
                    indexed.details.players.append({tally.clientNumber, tally.name, tally.team});
                if (players.value(6).toBool())
                    e.players.append(tally);
            }
            // The rows come in the order of the details, followed by the players only the events
            // saw. Rows for clients 5, 2 and 3 are put back as 2, 3 and 5.
            std::sort(e.players.begin(), e.players.end(),
                      [](const demo::PlayerTally& a, const demo::PlayerTally& b) {
                          return a.clientNumber < b.clientNumber;
                      });
            if (!c.finished(players))
                return false;

            QSqlQuery kills =
                c.prepared(QStringLiteral("SELECT packed FROM kill_list WHERE demo=?"));
            kills.addBindValue(id);
            if (!c.run(kills) || !kills.next())
                return false;
            const std::optional<QList<demo::DemoEvent>> events =
                unpackKills({weapons.isEmpty() ? QStringList() : weapons.split(WeaponSeparator),
                             kills.value(0).toByteArray()});
            if (!events)
                return false;
            e.events = *events;
            // The kill list is packed without names, so they are looked up by client number among
            // the players the events saw. A number that none of them has gives an empty name.
            const auto nameOf = [&](int client) {
                for (const demo::PlayerTally& player : e.players)
                    if (player.clientNumber == client)
                        return player.name;
                return QString();
            };
            for (demo::DemoEvent& event : e.events) {
                event.killerName = nameOf(event.killer);
                event.victimName = nameOf(event.victim);
            }
            // Set only once everything was read, so that an early return above leaves none rather
            // than half a demo.
            found = std::move(indexed);
            return true;
        },
        false);
    return found;
}

// Gives the search facts of every demo by walking two sorted queries side by side, instead of
// asking for the players demo by demo. `take` is called during the walk, so it has already had the
// earlier demos if a later row fails.
void LibraryIndex::readSearchFacts(
    const std::function<void(const QByteArray& digest, store::DemoSearchFacts facts)>& take)
{
    guarded(
        [&](store::IndexConnection& c) {
            // Both walks go in the order of the demos' numbers: the players of each demo
            // follow one another.
            QSqlQuery demos = c.prepared(QStringLiteral(
                "SELECT id, digest, known, map, server, game_name, mod_folder, first_time,"
                " last_time, recorded_at, team_kills, weapons, reader, objectives, figures"
                " FROM demo ORDER BY id"));
            QSqlQuery players = c.prepared(QStringLiteral(
                "SELECT demo, name, kills, deaths, best_multikill, best_spree, client, team,"
                " in_events FROM player ORDER BY demo, position"));
            if (!c.run(demos) || !c.run(players))
                return false;
            // Tells whether `players` stands on a row not yet used. It outlives each turn of the
            // loop, because the row that ends one demo's players is the first of a later one.
            bool playerRow = players.next();
            while (demos.next()) {
                const qint64 id = demos.value(0).toLongLong();
                store::DemoSearchFacts facts;
                if (demos.value(2).toBool()) {
                    facts.map = demos.value(3).toString();
                    facts.server = demos.value(4).toString();
                    facts.mod = demos.value(5).toString();
                    facts.modFolder = demos.value(6).toString();
                    facts.firstServerTime = demos.value(7).toLongLong();
                    // Server times are in milliseconds: a demo from 1,000 to 61,000 is 60,000
                    // long.
                    facts.lengthMs = demos.value(8).toLongLong() - facts.firstServerTime;
                    if (!demos.isNull(9))
                        facts.recordedAt =
                            QDateTime::fromMSecsSinceEpoch(demos.value(9).toLongLong());
                }
                facts.teamKill = demos.value(10).toLongLong() > 0;
                const qint64 objectives = demos.value(13).toLongLong();
                facts.objective = objectives & AnyObjective;
                facts.dynamite = objectives & Dynamite;
                const QString weapons = demos.value(11).toString();
                if (!weapons.isEmpty())
                    facts.weapons = weapons.split(WeaponSeparator);
                QList<demo::ScoreLine> scores; // the players the events saw, by client number
                // Takes rows up to this demo's id and stops on the first beyond it. With demos 4
                // and 7 and player rows for 4, 4 and 7, demo 4 uses two rows and leaves the third
                // for demo 7. A row with a lower id belongs to no demo of the walk and is passed
                // over; were it not, the walk would stand still there and later demos would get no
                // players.
                for (; playerRow && players.value(0).toLongLong() <= id;
                     playerRow = players.next()) {
                    if (players.value(0).toLongLong() != id)
                        continue;
                    const QString name =
                        searchedName(players.value(1).toString(), players.value(6).toInt());
                    facts.players.append(name);
                    if (players.value(2).toInt() > 0)
                        facts.killers.append(name);
                    if (players.value(3).toInt() > 0)
                        facts.victims.append(name);
                    for (const auto& [column, feats] :
                         {std::pair(4, &facts.multiKills), std::pair(5, &facts.sprees)}) {
                        // Feats are kept by name, so players of one demo who share a name share an
                        // entry, and the higher count stays: 3 and 5 give 5. Zero means no such
                        // feat and adds no entry.
                        if (const int kills = players.value(column).toInt(); kills > 0)
                            (*feats)[name] = std::max(feats->value(name), kills);
                    }
                    if (players.value(8).toBool())
                        scores.append({players.value(6).toInt(), name, players.value(7).toInt(),
                                       players.value(2).toInt(), players.value(3).toInt()});
                }
                // Rows come by position, with the details' players first, so the lines are sorted
                // before unpackFigures() gets them. It also needs facts.weapons, which is filled
                // above.
                std::sort(scores.begin(), scores.end(),
                          [](const demo::ScoreLine& a, const demo::ScoreLine& b) {
                              return a.clientNumber < b.clientNumber;
                          });
                // Figures that cannot be read are as good as none: the demo is read again.
                std::optional<players::DemoFigures> figures;
                if (!demos.isNull(14))
                    figures = unpackFigures(demos.value(14).toByteArray(), facts.weapons, scores);
                // Both are needed: figures that can be read, and events read by the present
                // version of the reader. A demo that fails either is still handed over with what
                // is known, only not marked as indexed.
                facts.indexed = demos.value(12).toInt() == demo::EventReaderVersion && figures;
                if (figures)
                    facts.figures = std::move(*figures);
                take(demos.value(1).toByteArray(), std::move(facts));
            }
            return c.finished(demos) && c.finished(players);
        },
        false);
}

// Gives the stored details of every demo with the same side-by-side walk as readSearchFacts().
// Only players flagged in_details are selected, so those that the events alone saw do not show up
// in the details.
void LibraryIndex::readDetails(
    const std::function<void(const QByteArray& digest, demo::DemoDetails details)>& take)
{
    guarded(
        [&](store::IndexConnection& c) {
            QSqlQuery demos = c.prepared(
                QStringLiteral("SELECT id, digest, %1 FROM demo ORDER BY id").arg(DetailsColumns));
            QSqlQuery players = c.prepared(
                QStringLiteral("SELECT demo, client, name, team FROM player WHERE in_details"
                               " ORDER BY demo, position"));
            if (!c.run(demos) || !c.run(players))
                return false;
            bool playerRow = players.next();
            while (demos.next()) {
                const qint64 id = demos.value(0).toLongLong();
                demo::DemoDetails details = detailsOf(demos, 2);
                // The test for known details stands inside the loop, not around it: the rows of a
                // demo without them must still be passed, or the next demo would begin on them.
                for (; playerRow && players.value(0).toLongLong() <= id; playerRow = players.next())
                    if (players.value(0).toLongLong() == id && details.known)
                        details.players.append({players.value(1).toInt(),
                                                players.value(2).toString(),
                                                players.value(3).toInt()});
                take(demos.value(1).toByteArray(), std::move(details));
            }
            // Both walks must have ended without an error; otherwise a damaged table would look
            // like a shorter library.
            return c.finished(demos) && c.finished(players);
        },
        false);
}

} // namespace krellix::store
