/*
 * Checks how the library finder joins what it is told about demos with the listing of the demo
 * folder, and answers searches from both. Facts from the index arrive under the digest of a demo's
 * path and may come before any listing; details arrive for an entry of a certain listing. The
 * tests take up a listing, wait until isListed() holds, then search with find() or ask for players
 * and moments, whose answers come as signals. On the way the finder hands the listed demos to a
 * callback, which keeps them for the tests to inspect.
 */
#include "core/library/pathdigest.h"
#include "core/search/libraryfinder.h"
#include "tests/fixture.h"

#include <QFile>
#include <QTest>

#include <mutex>

namespace krellix::test {
namespace {

class LibraryFinderTest : public TempWorld
{
protected:
    // TempWorld is set up first, as the files go into its demo folder.
    void SetUp() override
    {
        TempWorld::SetUp();
        createFile(demoDir() + "/cup/final.dm_84");
        createFile(demoDir() + "/cup/semi.dm_84");
    }

    // Must be made of the same encoded path as the finder's own digests, or the facts would belong
    // to no listed demo.
    static QByteArray digestOf(const QString& path)
    {
        return library::pathDigest(QFile::encodeName(path));
    }
    // The found demos' paths.
    static QStringList found(const search::LibraryFinder& finder,
                             const library::DemoLibrary& library, const QString& words)
    {
        const search::LibraryMatches matches = finder.find(search::parseSearchQuery(words));
        QStringList paths;
        for (qint32 entry = 0; entry < matches.demos.size(); ++entry)
            if (matches.demos.testBit(entry))
                paths << library.relativePath(entry);
        return paths;
    }
    // Facts as the index gives them, with one player who is also the only killer.
    static store::DemoSearchFacts killerOn(const QString& map, const QString& killer)
    {
        store::DemoSearchFacts facts;
        facts.map = map;
        facts.players = facts.killers = {killer};
        facts.indexed = true;
        return facts;
    }

    // Guards listedDemos, which the finder's callback writes while a test may read it. Both are
    // declared before the finder: members are destroyed in reverse order, so they still exist for
    // a callback that comes while the finder goes.
    std::mutex pathsMutex;
    search::LibraryFinder::ListedDemos listedDemos;
    // Each call replaces the list of the call before.
    search::LibraryFinder finder{[this](search::LibraryFinder::ListedDemos demos) {
        std::lock_guard lock(pathsMutex);
        listedDemos = std::move(demos);
    }};
};

TEST_F(LibraryFinderTest, FindsByWhatTheIndexAndTheDetailsTellAndKeepsItAcrossListings)
{
    // The index tells what it holds before the first listing is taken up.
    finder.learnIndexed(digestOf(demoDir() + "/cup/final.dm_84"), killerOn("oasis", "^1Axe"));
    const library::DemoLibrary first = library::DemoLibrary::scan(demoDir());
    finder.takeUpListing(first);
    // Details that arrive while the listing is taken up are learnt for it.
    auto details = std::make_shared<demo::DemoDetails>();
    details->known = true;
    details->map = QStringLiteral("goldrush");
    // An entry number means something only within its listing, so the listing is passed along.
    finder.learnDetails(first, first.find(QStringLiteral("cup/semi.dm_84")), details);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finder.isListed(); }));

    // Needs no waiting: these facts were there before the listing. The killer "^1Axe" is found
    // without colours and case.
    EXPECT_EQ(found(finder, first, "kills:axe"), QStringList({"cup/final.dm_84"}));
    // The details are learnt on the finder's thread, after the listing.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return found(finder, first, "goldrush") == QStringList({"cup/semi.dm_84"}); }));
    EXPECT_EQ(found(finder, first, "semi"), QStringList({"cup/semi.dm_84"}));
    // An empty query finds every demo. The folder "cup" is not counted, and semi, known by its
    // details alone, is the one not indexed.
    const search::LibraryMatches all = finder.find(search::SearchQuery());
    EXPECT_EQ(all.found, 2);
    EXPECT_EQ(all.listed, 2);
    EXPECT_EQ(all.notIndexed, 1);
    {
        std::lock_guard lock(pathsMutex);
        EXPECT_EQ(listedDemos.size(), 2);
    }

    // A new listing with a demo more: what was known stays; the new demo is found by name.
    createFile(demoDir() + "/cup/quarter.dm_84");
    // The scan is given the listing before, from which it can take demos over.
    const library::DemoLibrary second = library::DemoLibrary::scan(demoDir(), {}, &first);
    finder.takeUpListing(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finder.isListed(); }));
    EXPECT_EQ(found(finder, second, "kills:axe"), QStringList({"cup/final.dm_84"}));
    EXPECT_EQ(found(finder, second, "goldrush"), QStringList({"cup/semi.dm_84"}));
    EXPECT_EQ(found(finder, second, "quarter"), QStringList({"cup/quarter.dm_84"}));

    // Indexed later, a demo is found by its kills and no longer by the details alone.
    finder.learnIndexed(digestOf(demoDir() + "/cup/semi.dm_84"), killerOn("radar", "Eve"));
    // Asked without waiting: once a listing is taken up, facts from the index must count in the
    // very next search.
    EXPECT_EQ(found(finder, second, "kills:eve"), QStringList({"cup/semi.dm_84"}));
    // The map from the index, radar, takes the place of goldrush from the details.
    EXPECT_TRUE(found(finder, second, "goldrush").isEmpty());

    // Its file replaced, the demo is found by the details learnt last until indexed anew; a
    // demo whose details are not known yet, by its name alone.
    finder.forgetIndexed(
        {digestOf(demoDir() + "/cup/semi.dm_84"), digestOf(demoDir() + "/cup/final.dm_84")});
    EXPECT_TRUE(found(finder, second, "kills:eve").isEmpty());
    EXPECT_TRUE(found(finder, second, "kills:axe").isEmpty());
    EXPECT_EQ(found(finder, second, "goldrush"), QStringList({"cup/semi.dm_84"}));
    EXPECT_EQ(found(finder, second, "final"), QStringList({"cup/final.dm_84"}));
    // Final and semi have lost their facts and quarter never had any.
    EXPECT_EQ(finder.find(search::SearchQuery()).notIndexed, 3);
}

// A listing that took demos over from the one before hands the indexer their digests alone:
// only the new demo's path is built and asked about.
TEST_F(LibraryFinderTest, HandsTheIndexerOnlyThePathsOfDemosNotTakenOver)
{
    // Without demos taken over, each path would be handed on and the expected list below would not
    // hold.
    if (!listingsCanBeTakenOver())
        GTEST_SKIP() << "this file system's listings are read anew at every scan";
    const library::DemoLibrary first = library::DemoLibrary::scan(demoDir());
    const library::DemoLibrary second = library::DemoLibrary::scan(demoDir(), {}, &first);
    finder.takeUpListing(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finder.isListed(); }));
    // The new file changes the very folder that holds the other two, which must still count as
    // taken over.
    createFile(demoDir() + "/cup/quarter.dm_84");
    const library::DemoLibrary third = library::DemoLibrary::scan(demoDir(), {}, &second);
    finder.takeUpListing(third);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finder.isListed(); }));

    std::lock_guard lock(pathsMutex);
    QStringList paths;
    QSet<QByteArray> digests;
    for (const store::LibraryIndexer::ListedDemo& demo : listedDemos) {
        // A demo taken over has an empty path, which gives an empty name here.
        paths.append(QFile::decodeName(demo.path).section(u'/', -1));
        digests.insert(demo.digest);
    }
    // The order of the demos is not part of the check; sorted, the empty names come first.
    paths.sort();
    EXPECT_EQ(paths, QStringList({"", "", "quarter.dm_84"}));
    // The digests are complete although two paths are empty, so the indexer still learns of all
    // three demos.
    EXPECT_EQ(digests, (QSet<QByteArray>{digestOf(demoDir() + "/cup/final.dm_84"),
                                         digestOf(demoDir() + "/cup/semi.dm_84"),
                                         digestOf(demoDir() + "/cup/quarter.dm_84")}));
}

// The players of the listed demos that the search finds, added up on the finder's thread under
// the names joined; the moments named by their demos' paths; a demo forgotten counts no more.
TEST_F(LibraryFinderTest, AnswersWithThePlayersAndTheMomentsOfTheDemosFound)
{
    // One player with one spree of `kills`, entered in each place a question looks at: the sprees
    // for the search, the line for the players' figures and the moment for the list of moments.
    const auto withFigures = [](const QString& map, const char* name, int kills) {
        store::DemoSearchFacts facts;
        facts.map = map;
        facts.indexed = true;
        facts.players = {QString::fromUtf8(name)};
        facts.sprees.insert(facts.players[0], kills);
        players::PlayerLine line;
        line.score.name = QString::fromUtf8(name);
        line.score.kills = kills;
        facts.figures.lines = {line};
        facts.figures.moments = {{players::MomentKind::Spree,
                                  0,
                                  kills,
                                  1000,
                                  9000,
                                  demo::ObjectiveAction::None,
                                  0,
                                  {},
                                  {}}};
        return facts;
    };
    const QString final = demoDir() + "/cup/final.dm_84", semi = demoDir() + "/cup/semi.dm_84";
    finder.learnIndexed(digestOf(final), withFigures("oasis", "^1Blaze", 6));
    finder.learnIndexed(digestOf(semi), withFigures("radar", "Zed", 5));
    finder.takeUpListing(library::DemoLibrary::scan(demoDir()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finder.isListed(); }));

    QList<players::PlayerRecord> records;
    QObject::connect(&finder, &search::LibraryFinder::playersFound,
                     [&](quint64 ticket, const QList<players::PlayerRecord>& found) {
                         // The answer carries the number given with the question, by which an
                         // asker can tell its own.
                         EXPECT_EQ(ticket, 7u);
                         records = found;
                     });
    // Clearing the records first makes the wait end at the new answer and not at the one before.
    // An answer without players would look like none at all, so this suits only searches that find
    // somebody.
    const auto ask = [&](const QString& words) {
        records.clear();
        finder.askPlayers(7, search::parseSearchQuery(words));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !records.isEmpty(); }));
        QStringList names;
        for (const players::PlayerRecord& record : records)
            names << QStringLiteral("%1 %2").arg(record.name).arg(record.figures.kills);
        return names;
    };
    EXPECT_EQ(ask(""), QStringList({"Blaze 6", "Zed 5"}));
    EXPECT_EQ(ask("map:radar"), QStringList({"Zed 5"}));
    players::NameJoins joins;
    // Both names now count as one player, shown as Blaze with 6 + 5 = 11 kills.
    joins.join("zed", "blaze");
    finder.learnJoins(joins);
    EXPECT_EQ(ask(""), QStringList({"Blaze 11"}));

    players::MomentList moments;
    QObject::connect(&finder, &search::LibraryFinder::momentsFound,
                     [&](quint64, const players::MomentList& found) { moments = found; });
    // Only the final has a spree of 6; the semi's 5 falls short, which leaves one moment.
    finder.askMoments(8, search::parseSearchQuery(u"spree:6"), players::MomentOrder::Biggest, 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return moments.total > 0; }));
    ASSERT_EQ(moments.moments.size(), 1);
    EXPECT_EQ(moments.moments[0].demoPath, "cup/final.dm_84");
    EXPECT_EQ(moments.moments[0].player, "Blaze");

    // Empty until a page arrives; an answer without a page would leave the wait below to time out.
    std::optional<players::PlayerPage> page;
    QObject::connect(
        &finder, &search::LibraryFinder::playerPageFound,
        [&](quint64, const std::optional<players::PlayerPage>& found) { page = found; });
    // With the final's facts gone, the joined player keeps the 5 kills and the one moment of the
    // semi. The join itself stays, and "ZED" is matched whatever its case.
    finder.forgetIndexed({digestOf(final)});
    finder.askPlayerPage(9, "ZED", search::SearchQuery());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.has_value(); }));
    EXPECT_EQ(page->record.figures.kills, 5) << "what was known of the final is forgotten";
    ASSERT_EQ(page->moments.size(), 1);
    EXPECT_EQ(page->moments[0].demoPath, "cup/semi.dm_84");
}

} // namespace
} // namespace krellix::test
