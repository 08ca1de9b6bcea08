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
    void SetUp() override
    {
        TempWorld::SetUp();
        createFile(demoDir() + "/cup/final.dm_84");
        createFile(demoDir() + "/cup/semi.dm_84");
    }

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
    static store::DemoSearchFacts killerOn(const QString& map, const QString& killer)
    {
        store::DemoSearchFacts facts;
        facts.map = map;
        facts.players = facts.killers = {killer};
        facts.indexed = true;
        return facts;
    }

    std::mutex pathsMutex;
    QList<QByteArray> listedPaths;
    search::LibraryFinder finder{[this](QList<QByteArray> paths) {
        std::lock_guard lock(pathsMutex);
        listedPaths = std::move(paths);
    }};
};

TEST_F(LibraryFinderTest, FindsByWhatTheIndexAndTheDetailsTellAndKeepsItAcrossListings)
{
    // The index tells what it holds before the first listing is taken up.
    finder.knowIndexed(digestOf(demoDir() + "/cup/final.dm_84"), killerOn("oasis", "^1Axe"));
    const library::DemoLibrary first = library::DemoLibrary::scan(demoDir());
    finder.list(first);
    // Details that arrive while the listing is taken up are learnt for it.
    auto details = std::make_shared<demo::DemoDetails>();
    details->known = true;
    details->map = QStringLiteral("goldrush");
    finder.knowDetails(first, first.find(QStringLiteral("cup/semi.dm_84")), details);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finder.isListed(); }));

    EXPECT_EQ(found(finder, first, "kills:axe"), QStringList({"cup/final.dm_84"}));
    // The details are learnt on the finder's thread, after the listing.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return found(finder, first, "goldrush") == QStringList({"cup/semi.dm_84"}); }));
    EXPECT_EQ(found(finder, first, "semi"), QStringList({"cup/semi.dm_84"}));
    const search::LibraryMatches all = finder.find(search::SearchQuery());
    EXPECT_EQ(all.found, 2);
    EXPECT_EQ(all.listed, 2);
    EXPECT_EQ(all.notIndexed, 1);
    {
        std::lock_guard lock(pathsMutex);
        EXPECT_EQ(listedPaths.size(), 2);
    }

    // A new listing with a demo more: what was known stays; the new demo is found by name.
    createFile(demoDir() + "/cup/quarter.dm_84");
    const library::DemoLibrary second = library::DemoLibrary::scan(demoDir(), {}, &first);
    finder.list(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finder.isListed(); }));
    EXPECT_EQ(found(finder, second, "kills:axe"), QStringList({"cup/final.dm_84"}));
    EXPECT_EQ(found(finder, second, "goldrush"), QStringList({"cup/semi.dm_84"}));
    EXPECT_EQ(found(finder, second, "quarter"), QStringList({"cup/quarter.dm_84"}));

    // Indexed later, a demo is found by its kills and no longer by the details alone.
    finder.knowIndexed(digestOf(demoDir() + "/cup/semi.dm_84"), killerOn("radar", "Eve"));
    EXPECT_EQ(found(finder, second, "kills:eve"), QStringList({"cup/semi.dm_84"}));
    EXPECT_TRUE(found(finder, second, "goldrush").isEmpty());

    // Its file replaced, the demo is found by the details learnt last until indexed anew; a
    // demo whose details are not known yet, by its name alone.
    finder.forgetIndexed(
        {digestOf(demoDir() + "/cup/semi.dm_84"), digestOf(demoDir() + "/cup/final.dm_84")});
    EXPECT_TRUE(found(finder, second, "kills:eve").isEmpty());
    EXPECT_TRUE(found(finder, second, "kills:axe").isEmpty());
    EXPECT_EQ(found(finder, second, "goldrush"), QStringList({"cup/semi.dm_84"}));
    EXPECT_EQ(found(finder, second, "final"), QStringList({"cup/final.dm_84"}));
    EXPECT_EQ(finder.find(search::SearchQuery()).notIndexed, 3);
}

} // namespace
} // namespace krellix::test
