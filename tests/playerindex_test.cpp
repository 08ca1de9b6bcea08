/*
 * Checks what the library index keeps in its database: which names are joined to which player, and
 * the facts of each demo. A later index opened over the same temporary folder has to find what an
 * earlier one wrote, even after the database has been set back to an older layout. Two tests call
 * LibraryIndex directly. The last goes through LibraryIndexer, whose answers come from another
 * thread, so they are gathered under a mutex and waited for.
 */
#include "core/library/pathdigest.h"
#include "core/store/libraryindex.h"
#include "core/store/libraryindexer.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>

namespace krellix {
namespace {

// A known demo with one player and no kills. Its digest comes from a path holding the player's
// name, so different players give different demos.
store::IndexedDemo demoOf(const char* player)
{
    store::IndexedDemo demo;
    demo.digest = library::pathDigest(QByteArray("/demos/") + player + ".dm_84");
    demo.details.known = true;
    demo.details.map = QStringLiteral("oasis");
    demo.events.error = demo::DemoEventsError::None;
    demo.events.players = {{0, QString::fromUtf8(player), 1, 0, 0}};
    return demo;
}

// The names the user joined stay in the index, across starts, until undone.
TEST(PlayerIndex, KeepsTheNamesJoinedUntilTheyAreSeparated)
{
    QTemporaryDir dir;
    {
        // The inner block closes this index before the next one opens, so the joins read later
        // come from the disk.
        store::LibraryIndex index(dir.path());
        EXPECT_TRUE(index.joins().isEmpty());
        ASSERT_TRUE(index.writeJoin("zed", "blaze"));
        ASSERT_TRUE(index.writeJoin("vortex", "zed"));
        ASSERT_TRUE(index.writeJoin("zed", "kestrel")) << "joined again, to another";
    }
    store::LibraryIndex index(dir.path());
    players::NameJoins joins = index.joins();
    // Joins form a chain that playerOf() follows to its end: vortex to zed, zed to kestrel.
    // Joining zed a second time replaced blaze.
    EXPECT_EQ(joins.playerOf("vortex"), "kestrel");
    EXPECT_EQ(joins.joinedTo("zed"), "kestrel");
    // An empty name undoes zed's own join and no other, so vortex still leads to zed and one pair
    // is left.
    ASSERT_TRUE(index.writeJoin("zed", QString()));
    joins = index.joins();
    EXPECT_EQ(joins.playerOf("zed"), "zed");
    EXPECT_EQ(joins.playerOf("vortex"), "zed");
    EXPECT_EQ(joins.pairs().size(), 1);
}

// An index of the version before the players' figures: its demos are read again, the names
// joined since are kept.
TEST(PlayerIndex, TakesOverAnIndexFromBeforeThePlayersFigures)
{
    QTemporaryDir dir;
    const store::IndexedDemo blaze = demoOf("^1Blaze");
    // The index is a temporary, gone at the end of this statement, before the database is altered
    // through a connection of its own.
    ASSERT_TRUE(store::LibraryIndex(dir.path()).write(blaze));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "version3");
        db.setDatabaseName(dir.path() + QStringLiteral("/library.sqlite"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        // Sets the database back to the older layout: no figures column, no table of joins, and 3
        // as the version number kept in the SQLite file.
        ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE demo DROP COLUMN figures")));
        ASSERT_TRUE(query.exec(QStringLiteral("DROP TABLE player_join")));
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA user_version=3")));
    }
    // Qt wants no QSqlDatabase or QSqlQuery in use when a connection is removed, which is why both
    // live in the block above.
    QSqlDatabase::removeDatabase("version3");

    store::LibraryIndex index(dir.path());
    const store::IndexedStamp stamp = index.stamps().value(blaze.digest);
    // The reader version is up to date, so the stamp can be out of date only for want of the
    // figures.
    EXPECT_EQ(stamp.readerVersion, demo::EventReaderVersion);
    EXPECT_FALSE(stamp.isCurrent()) << "no figures of its players were kept";
    // Keeps the facts told last, which is enough as the index holds one demo. If none are told,
    // value() throws and the test fails.
    const auto told = [&] {
        std::optional<store::DemoSearchFacts> told;
        index.readSearchFacts(
            [&](const QByteArray&, store::DemoSearchFacts facts) { told = std::move(facts); });
        return told.value();
    };
    EXPECT_FALSE(told().indexed);
    EXPECT_EQ(told().players, QStringList({"^1Blaze"})) << "searched by what it had meanwhile";
    // The table dropped above must exist again for this to succeed. Writing the demo anew below
    // must then leave the join in place.
    EXPECT_TRUE(index.writeJoin("blaze", "zed"));

    ASSERT_TRUE(index.write(blaze));
    EXPECT_TRUE(index.stamps().value(blaze.digest).isCurrent());
    EXPECT_TRUE(told().indexed);
    ASSERT_EQ(told().figures.lines.size(), 1);
    EXPECT_EQ(told().figures.lines[0].score.name, "^1Blaze");
    EXPECT_EQ(index.joins().playerOf("blaze"), "zed");
}

// The indexer writes the joins on its writer's thread and tells them: once its index is open,
// and after each join; a later start finds them.
TEST(PlayerIndex, TheIndexerKeepsTheNamesJoinedAndTellsThem)
{
    QTemporaryDir dir;
    // The mutex and the list are declared before both indexers, so they outlive the threads that
    // call the receiver.
    std::mutex toldMutex;
    QList<players::NameJoins> told;
    // Hands out a copy made under the lock, so the checks can index into it while the receiver may
    // be adding more.
    const auto tells = [&] {
        std::lock_guard lock(toldMutex);
        return told;
    };
    const auto receiver = [&](const players::NameJoins& joins) {
        std::lock_guard lock(toldMutex);
        told.append(joins);
    };
    {
        store::LibraryIndexer indexer(dir.path());
        indexer.tellJoins(receiver);
        // An empty list gives the indexer no demo to read; the call is made for the index to open
        // and tell its joins, none so far.
        indexer.index(QList<QByteArray>());
        ASSERT_TRUE(QTest::qWaitFor([&] { return tells().size() == 1; }));
        EXPECT_TRUE(tells()[0].isEmpty());
        indexer.joinPlayers("zed", "blaze");
        ASSERT_TRUE(QTest::qWaitFor([&] { return tells().size() == 2; }));
        EXPECT_EQ(tells()[1].playerOf("zed"), "blaze");
        // This second list must add no telling. If it did, the third one would come before the
        // join below and vortex would still be his own player.
        indexer.index(QList<QByteArray>());
        indexer.joinPlayers("vortex", "zed");
        ASSERT_TRUE(QTest::qWaitFor([&] { return tells().size() == 3; }));
        EXPECT_EQ(tells()[2].playerOf("vortex"), "blaze") << "told at each join, not each list";
    }
    // Emptied so that the second indexer's tellings are counted from one again.
    told.clear();
    store::LibraryIndexer again(dir.path());
    again.tellJoins(receiver);
    again.index(QList<QByteArray>());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tells().size() == 1; }));
    EXPECT_EQ(tells()[0].playerOf("vortex"), "blaze");
    again.joinPlayers("zed", QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tells().size() == 2; }));
    // With zed separated, the chain from vortex ends at zed and no longer at blaze.
    EXPECT_EQ(tells()[1].playerOf("vortex"), "zed");
}

} // namespace
} // namespace krellix
