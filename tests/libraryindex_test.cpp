/*
 * Checks the on-disk index of demos by writing made-up demos, reopening the index on the same
 * folder and comparing what comes back through reads by digest, stamps, details and search facts.
 * The two helpers at the top build one demo with known contents, and the expected names, lengths
 * and counts in the tests follow from its numbers. Later tests edit or spoil library.sqlite
 * directly between two openings, or make the disk under it full or read-only. An index object is
 * destroyed before its file is touched from outside, so a new object sees just what is on disk.
 */
#include "core/library/pathdigest.h"
#include "core/store/detailscache.h"
#include "core/store/libraryindex.h"
#include "tests/privatedisk.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace krellix {
namespace {

// Builds an event whose other fields follow from the arguments: the clock runs down from 600000,
// so time 2000 gives 598000, and the weapon's hash modulo 60 gives the same number whenever the
// weapon is the same. The player names are left unset here; someDemo fills them in for its own
// events.
demo::DemoEvent kill(qint32 time, demo::DemoEventKind kind, int killer, int victim,
                     const char* weapon)
{
    demo::DemoEvent event;
    event.serverTime = time;
    event.matchClock = 600'000 - time;
    event.kind = kind;
    event.killer = killer;
    event.victim = victim;
    event.meansOfDeath = int(qHash(QByteArray(weapon)) % 60);
    event.means = QString::fromUtf8(weapon);
    // Only plain kills get the flag, so team kills and suicides in the same demo carry the other
    // value.
    event.headshot = kind == demo::DemoEventKind::Kill;
    return event;
}

// Gives the same contents for every path; only the digest differs. Demos made from two paths are
// therefore told apart by digest alone.
store::IndexedDemo someDemo(const QByteArray& path)
{
    store::IndexedDemo demo;
    demo.digest = library::pathDigest(path);
    demo.stamp = {6000, 1'700'000'000'123'456'789, 4242, 1'700'000'001'000'000'000};
    demo::DemoDetails& d = demo.details;
    d.known = true;
    d.protocol = 84;
    d.map = QStringLiteral("goldrush");
    d.serverName = QStringLiteral("^1Clan ^7Cup");
    d.gameName = d.modFolder = QStringLiteral("etpro");
    d.modVersion = QStringLiteral("3.2.6");
    d.recordingClient = 3;
    d.recordedBy = QStringLiteral("^4Zoë");
    d.players = {{3, QStringLiteral("^4Zoë"), 1},
                 {7, QStringLiteral("^1Blaze"), 2},
                 {9, QStringLiteral("spectator"), 3}};
    d.firstServerTime = 1000;
    // Gives 601000 - 1000 = 600000 ms, the length expected of the search facts. The events below
    // end at 590000 instead, so a length taken from them would come out as 589000 and be noticed.
    d.lastServerTime = 601000;
    d.recordedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123);
    demo::DemoEvents& e = demo.events;
    // An error other than none, so that losing it on the way through the index shows. A demo with
    // this error still counts as indexed in the tests below.
    e.error = demo::DemoEventsError::Damaged;
    e.protocol = 84;
    e.gameName = QStringLiteral("etpro");
    e.recordingClient = 3;
    e.firstServerTime = 1000;
    e.lastServerTime = 590000;
    // Each event covers a case of the facts: client 3 kills 7, client 7 kills only a teammate, and
    // a suicide has killer -1, which is no player. Client 11 is a victim without being among the
    // players of the details.
    e.events = {kill(2000, demo::DemoEventKind::Kill, 3, 7, "Panzerfaust"),
                kill(2050, demo::DemoEventKind::TeamKill, 7, 11, "MP40"),
                kill(90000, demo::DemoEventKind::Suicide, -1, 3, "Falling")};
    // A player who left before the recording's first message lists the others, and one whose
    // name it never carried.
    e.players = {{3, QStringLiteral("^4Zoë"), 1, 1, 1},
                 {7, QStringLiteral("^1Blaze"), 2, 1, 1},
                 {11, QStringLiteral("Gone"), 2, 0, 1},
                 {12, QString(), 2, 0, 0}};
    // Copies the names from the tallies by client number, so events and tallies agree. Killer -1
    // matches no tally, so that event's killerName keeps its default.
    for (demo::DemoEvent& event : e.events) {
        for (const demo::PlayerTally& player : e.players) {
            if (player.clientNumber == event.killer)
                event.killerName = player.name;
            if (player.clientNumber == event.victim)
                event.victimName = player.name;
        }
    }
    return demo;
}

TEST(LibraryIndexTest, KnowsADemoByTheDigestTheDetailsCacheUses)
{
    // Both stored files know a demo by these bytes: changing them would read every demo again.
    const QByteArray path = "/home/me/.etwolf/etpro/demos/cup/final.dm_84";
    const QByteArray blake2b = QCryptographicHash::hash(path, QCryptographicHash::Blake2b_160);
    const library::PathDigest digest = library::PathDigest::of(path);
    // The two words are copied as they lie in memory, without swapping bytes: high must hold the
    // first eight bytes of the hash and low the next eight, in the machine's own order.
    QByteArray words(16, '\0');
    std::memcpy(words.data(), &digest.high, 8);
    std::memcpy(words.data() + 8, &digest.low, 8);
    // The digest is the first 16 of the 20 bytes of BLAKE2b-160. Asking for a 16-byte BLAKE2b
    // would give other bytes, since the output length goes into the hash itself.
    EXPECT_EQ(words, blake2b.first(16));
    EXPECT_EQ(library::pathDigest(path), blake2b.first(16));
}

TEST(LibraryIndexTest, GivesBackWhatWasWrittenAndForgetsWhatWasRemoved)
{
    QTemporaryDir dir;
    const store::IndexedDemo final = someDemo("/demos/final.dm_84");
    store::IndexedDemo other = someDemo("/demos/other.dm_84");
    // Keeps the digest and stamp but empties the rest, to show that a demo of which nothing is
    // known is stored and told like the others.
    other.details = demo::DemoDetails();
    other.events = demo::DemoEvents();
    {
        store::LibraryIndex index(dir.path());
        ASSERT_TRUE(index.isOpen());
        ASSERT_TRUE(index.write(final));
        ASSERT_TRUE(index.write(final)); // written again: replaced, not doubled
        ASSERT_TRUE(index.write(other));
    }
    // A second object on the same folder, opened after the first is gone, so what it gives was
    // read from the file.
    store::LibraryIndex index(dir.path());
    const std::optional<store::IndexedDemo> read = index.read(final.digest);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->stamp, final.stamp);
    EXPECT_EQ(read->details, final.details);
    EXPECT_EQ(read->events.events, final.events.events);
    EXPECT_EQ(read->events.players, final.events.players);
    EXPECT_EQ(read->events.error, final.events.error);
    EXPECT_EQ(read->events.lastServerTime, final.events.lastServerTime);
    EXPECT_EQ(index.read(other.digest)->details, demo::DemoDetails());
    EXPECT_EQ(index.stamps().size(), 2);

    QList<QByteArray> digests;
    QList<store::DemoSearchFacts> facts;
    index.readSearchFacts([&](const QByteArray& digest, store::DemoSearchFacts f) {
        digests.append(digest);
        facts.append(f);
    });
    // The facts are checked by position below, so the order is settled first; the assertion also
    // ends the test before facts[0] or facts[1] is reached in a list too short.
    ASSERT_EQ(digests, QList<QByteArray>({final.digest, other.digest}));
    // Joins both lists of players: 3, 7 and 9 from the details, then 11 and 12, which only the
    // events have. Client 12 has no name and is told by its number.
    EXPECT_EQ(facts[0].players,
              QStringList({"^4Zoë", "^1Blaze", "spectator", "Gone", "client 12"}));
    // A team kill is enough to make a killer, as for client 7, while the suicide's killer -1 adds
    // nobody. The names come in the order of the players, not of the events: client 3 leads the
    // victims too, though it dies last.
    EXPECT_EQ(facts[0].killers, QStringList({"^4Zoë", "^1Blaze"}));
    EXPECT_EQ(facts[0].victims, QStringList({"^4Zoë", "^1Blaze", "Gone"}));
    EXPECT_EQ(facts[0].weapons, QStringList({"Panzerfaust", "MP40", "Falling"}));
    EXPECT_TRUE(facts[0].teamKill);
    EXPECT_EQ(facts[0].lengthMs, 600000);
    // Being indexed does not depend on finding anything: this demo has no players and no events.
    EXPECT_TRUE(facts[1].indexed);
    EXPECT_TRUE(facts[1].players.isEmpty());

    QList<demo::DemoDetails> details;
    index.readDetails([&](const QByteArray&, demo::DemoDetails d) { details.append(d); });
    EXPECT_EQ(details, QList<demo::DemoDetails>({final.details, demo::DemoDetails()}));

    ASSERT_TRUE(index.remove({final.digest}));
    EXPECT_FALSE(index.read(final.digest));
    EXPECT_EQ(index.stamps().keys(), QList<QByteArray>({other.digest}));
}

// The search finds demos by their highlights and by what the game announced, which the index
// keeps beside the players and as a flag or two, so that it gives them without reading again.
TEST(LibraryIndexTest, KeepsWhatTheSearchAsksOfHighlightsAndAnnouncements)
{
    QTemporaryDir dir;
    store::LibraryIndex index(dir.path());
    // One row for each outcome: no announcement sets neither flag, a destroyed objective sets only
    // the first, and the pair of constructed and defused sets both.
    const struct
    {
        const char* path;
        QList<demo::ObjectiveAction> announced;
        bool objective, dynamite;
    } demos[] = {
        {"/demos/none.dm_84", {}, false, false},
        {"/demos/gate.dm_84", {demo::ObjectiveAction::Destroyed}, true, false},
        {"/demos/dyno.dm_84",
         {demo::ObjectiveAction::Constructed, demo::ObjectiveAction::Defused},
         true,
         true},
    };
    for (const auto& d : demos) {
        store::IndexedDemo indexed = someDemo(d.path);
        for (const demo::ObjectiveAction action : d.announced) {
            demo::DemoEvent event;
            event.kind = demo::DemoEventKind::Announcement;
            event.objective = action;
            indexed.events.events.append(event);
        }
        // With the kill at 2000 that someDemo already holds, these make three by client 3 within
        // two seconds. They stand after the suicide at 90000, so the list is not in order of time,
        // and they carry only client numbers, no names.
        if (d.dynamite) // and a multi-kill of three
            for (const qint32 time : {3000, 4000})
                indexed.events.events.append(kill(time, demo::DemoEventKind::Kill, 3, 7, "MP40"));
        ASSERT_TRUE(index.write(indexed));
    }
    // Keyed by digest, so the checks below do not depend on the order in which the demos are told.
    QHash<QByteArray, store::DemoSearchFacts> facts;
    index.readSearchFacts(
        [&](const QByteArray& digest, store::DemoSearchFacts f) { facts.insert(digest, f); });
    for (const auto& d : demos) {
        const store::DemoSearchFacts f = facts.value(library::pathDigest(d.path));
        EXPECT_EQ(f.objective, d.objective) << d.path;
        EXPECT_EQ(f.dynamite, d.dynamite) << d.path;
        EXPECT_TRUE(f.indexed) << d.path;
        // The other demos hold a single kill by client 3, which makes no multi-kill, so their map
        // is empty. Three kills are expected to make no spree either.
        const QHash<QString, int> multiKills =
            d.dynamite ? QHash<QString, int>{{QStringLiteral("^4Zoë"), 3}} : QHash<QString, int>();
        EXPECT_EQ(f.multiKills, multiKills) << d.path;
        EXPECT_TRUE(f.sprees.isEmpty()) << d.path;
    }
}

TEST(LibraryIndexTest, TakesOverAnIndexFromBeforeTheReadersVersionWasKept)
{
    QTemporaryDir dir;
    const store::IndexedDemo final = someDemo("/demos/final.dm_84");
    // The index is a temporary that ends with this statement, before the same file is altered
    // through another connection.
    ASSERT_TRUE(store::LibraryIndex(dir.path()).write(final));
    // The file as the schema before kept it.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "older");
        db.setDatabaseName(dir.path() + QStringLiteral("/library.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE demo DROP COLUMN reader")));
        ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE demo DROP COLUMN objectives")));
        ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE player DROP COLUMN best_multikill")));
        ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE player DROP COLUMN best_spree")));
        ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE demo DROP COLUMN figures")));
        ASSERT_TRUE(query.exec(QStringLiteral("DROP TABLE player_join")));
        // SQLite keeps this number in the file for the application's own use. It is set back
        // together with the columns and the table, so that the file is of the older schema in both
        // respects.
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version=1")));
    }
    // Qt wants no database or query object left on a connection when it is removed, which is why
    // both live in the block above.
    QSqlDatabase::removeDatabase("older");

    store::LibraryIndex index(dir.path());
    const std::optional<store::IndexedDemo> read = index.read(final.digest);
    ASSERT_TRUE(read);
    // A row that never recorded a reader version is taken as version 1, and its details and events
    // are kept.
    EXPECT_EQ(read->readerVersion, 1);
    EXPECT_EQ(read->details, final.details);
    EXPECT_EQ(read->events.events, final.events.events);
    EXPECT_EQ(index.stamps().value(final.digest), (store::IndexedStamp{final.stamp, 1}));
    // Only one demo is stored, so the callback's last value is that demo's; if no demo is told at
    // all, the answer stays false.
    const auto indexed = [&] {
        bool told = false;
        index.readSearchFacts(
            [&](const QByteArray&, store::DemoSearchFacts facts) { told = facts.indexed; });
        return told;
    };
    EXPECT_FALSE(indexed()) << "what an older reader read counts as not indexed yet";

    ASSERT_TRUE(index.write(final));
    // someDemo leaves the reader version at its default, and writing the demo again is enough to
    // make the row current.
    EXPECT_EQ(index.stamps().value(final.digest).readerVersion, demo::EventReaderVersion);
    EXPECT_TRUE(indexed());
}

// What was in the index's place before it opened it.
enum class Found
{
    // foundName uses these values as positions in its list of names, so the order here and there
    // must match.
    Text,
    ForeignDatabase,
    DamagedIndex,
};

class LibraryIndexSetAside : public ::testing::TestWithParam<Found>
{
};

// Each case leaves another kind of file at the index's path, then all share the same checks: the
// new index starts empty and takes writes, and the old file lies at the set-aside path byte for
// byte.
TEST_P(LibraryIndexSetAside, BeginsAnewBesideAFileItCannotUse)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/library.sqlite");
    switch (GetParam()) {
    case Found::Text: {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Comes to 22 * 400 = 8800 bytes, none of which form the header an SQLite file begins
        // with. The file is flushed and closed when the block ends, before it is read back below.
        file.write(QByteArray("not a database at all\n").repeated(400));
        break;
    }
    // A sound SQLite file that opens without error; only its tables show that it is not an index.
    case Found::ForeignDatabase: {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "foreign");
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery(db).exec(QStringLiteral("CREATE TABLE notes (text TEXT)"));
        }
        QSqlDatabase::removeDatabase("foreign");
        break;
    }
    case Found::DamagedIndex: {
        {
            store::LibraryIndex index(dir.path());
            // Enough demos to fill more than four pages of 4096 bytes, which the assertion on the
            // size below makes sure of.
            for (int i = 0; i < 50; ++i)
                ASSERT_TRUE(index.write(someDemo("/demos/" + QByteArray::number(i))));
        }
        // Every page but the first, which names the tables, overwritten.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        ASSERT_GT(size, 4096 * 4);
        file.seek(4096);
        // The length stays the same: a file of 40960 bytes keeps its first 4096 and has the other
        // 36864 replaced. The header and table list stay readable, so the damage lies in the pages
        // behind them.
        file.write(QByteArray(size - 4096, char(0xab)));
        break;
    }
    }
    // Read before the index is opened, since opening it is what moves the file away.
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();

    store::LibraryIndex index(dir.path());
    EXPECT_TRUE(index.stamps().isEmpty());
    const store::IndexedDemo demo = someDemo("/demos/final.dm_84");
    ASSERT_TRUE(index.write(demo));
    EXPECT_EQ(index.read(demo.digest)->details, demo.details);
    QFile aside(store::LibraryIndex::setAsidePath(path));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), bytes);
}

// Gives each case a readable ending in the test's name in place of a number. GoogleTest accepts
// only letters, digits and underscores there, and no name twice.
std::string foundName(const ::testing::TestParamInfo<Found>& info)
{
    const char* const names[] = {"Text", "ForeignDatabase", "DamagedIndex"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Files, LibraryIndexSetAside,
                         ::testing::Values(Found::Text, Found::ForeignDatabase,
                                           Found::DamagedIndex),
                         foundName);

// A disk that takes no writes is no damage: the index is kept as it is and read as it is, and
// written again once the disk has room.
TEST(LibraryIndexTest, KeepsAndReadsAnIndexOnAFullDiskOrInAReadOnlyFolder)
{
    enum class Disk
    {
        Full,
        ReadOnly
    };
    const struct
    {
        Disk disk;
        store::IndexAccess access;
    } cases[] = {
        {Disk::Full, store::IndexAccess::DiskFull},
        {Disk::ReadOnly, store::IndexAccess::ReadOnly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.access));
        QTemporaryDir dir;
        QString skipped;
        // The disk is the thread's own.
        std::thread([&] {
            // Declared before the indexes in this thread, so it is destroyed after them, once they
            // are done with their files.
            test::PrivateDisk disk;
            if (!disk.mount(dir.path(), 512)) {
                // Returning here leaves only the thread's function. The reason is handed out so
                // that the test itself can skip after the join.
                skipped = disk.error();
                return;
            }
            const store::IndexedDemo final = someDemo("/demos/final.dm_84");
            {
                store::LibraryIndex index(dir.path());
                ASSERT_TRUE(index.write(final));
                ASSERT_TRUE(index.write(someDemo("/demos/semi.dm_84")));
            }
            const QString path = dir.path() + QStringLiteral("/library.sqlite");
            const auto bytes = [&path] {
                QFile file(path);
                return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
            };
            const QByteArray before = bytes();
            // The helper gives empty bytes when the file cannot be opened, so without this check
            // two failed readings would pass as an unchanged file.
            ASSERT_FALSE(before.isEmpty());
            ASSERT_TRUE(c.disk == Disk::Full ? disk.fill() : disk.makeReadOnly())
                << disk.error().toStdString();

            store::LibraryIndex index(dir.path());
            EXPECT_EQ(index.access(), c.access);
            EXPECT_EQ(index.stamps().size(), 2);
            ASSERT_TRUE(index.read(final.digest));
            EXPECT_EQ(index.read(final.digest)->details, final.details);
            int told = 0;
            index.readSearchFacts([&](const QByteArray&, store::DemoSearchFacts facts) {
                // Adds one for each demo that is both indexed and has the right map, so two stored
                // demos give 2.
                told += facts.indexed && facts.map == QStringLiteral("goldrush");
            });
            EXPECT_EQ(told, 2);
            const store::IndexedDemo quarter = someDemo("/demos/quarter.dm_84");
            EXPECT_FALSE(index.write(quarter));
            // Trying again while the disk is unchanged must fail without side effects: the same
            // access, nothing set aside and the same bytes in the file.
            EXPECT_FALSE(index.reopen());
            EXPECT_EQ(index.access(), c.access);
            EXPECT_FALSE(QFile::exists(store::LibraryIndex::setAsidePath(path)));
            EXPECT_EQ(bytes(), before);

            if (c.disk == Disk::Full) {
                ASSERT_TRUE(disk.makeRoom()) << disk.error().toStdString();
                // The same object becomes writable again through reopen(), and the demo refused
                // before is then taken, making three.
                EXPECT_TRUE(index.reopen());
                EXPECT_EQ(index.access(), store::IndexAccess::Writable);
                EXPECT_TRUE(index.write(quarter));
                EXPECT_EQ(index.stamps().size(), 3);
            }
        }).join();
        // Read only after the join, so the thread is done with it. Skipping leaves the whole test,
        // including any case still to come.
        if (!skipped.isEmpty())
            GTEST_SKIP() << "no disk of its own can be mounted here: " << skipped.toStdString();
    }
}

} // namespace
} // namespace krellix
