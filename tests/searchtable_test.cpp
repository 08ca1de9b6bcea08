/*
 * Checks the demo search from the facts about a demo to the items found. The fixture fills one
 * table with four demos and sends query texts through parseSearchQuery and match, where the number
 * given to setDemo is also the demo's bit in the result. The other tests check how searchFactsOf
 * draws names, highlights and objectives from details and events, and which words the parser
 * reports as ignored.
 */
#include "core/search/searchtable.h"

#include <gtest/gtest.h>

namespace krellix {
namespace {

// Noon lies well inside the local day, so the date conditions do not hang on a midnight edge.
QDateTime localNoon(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}

// Four demos: two indexed, one whose details alone are known, one of which nothing is.
class SearchTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store::DemoSearchFacts final;
        final.map = QStringLiteral("goldrush");
        // The colour codes stand inside words on purpose, as in "^4Bl^7aze": a search for "blaze"
        // finds it only if they are left out of the comparison.
        final.server = QStringLiteral("^1Clan ^7Cup");
        final.mod = final.modFolder = QStringLiteral("etpro");
        final.players = {QStringLiteral("^4Bl^7aze"), QStringLiteral("Zoë")};
        final.killers = {QStringLiteral("^4Bl^7aze")};
        final.victims = {QStringLiteral("Zoë")};
        final.weapons = {QStringLiteral("Panzerfaust")};
        final.multiKills = {{QStringLiteral("^4Bl^7aze"), 4}};
        final.sprees = {{QStringLiteral("^4Bl^7aze"), 6}};
        final.dynamite = final.objective = true;
        final.lengthMs = 20 * 60'000;
        final.recordedAt = localNoon(2024, 6, 10);
        final.indexed = true;
        search_.setDemo(0, u"final_goldrush.dm_84", final);

        store::DemoSearchFacts scrim;
        scrim.map = QStringLiteral("oasis");
        scrim.server = QStringLiteral("Public");
        scrim.mod = QStringLiteral("legacy");
        scrim.modFolder = QStringLiteral("legacy");
        scrim.players = {QStringLiteral("ZOË"), QStringLiteral("Rex"), QStringLiteral("Mr X")};
        scrim.killers = {QStringLiteral("ZOË"), QStringLiteral("Rex")};
        scrim.victims = {QStringLiteral("Rex")};
        scrim.weapons = {QStringLiteral("MP40"), QStringLiteral("Thompson")};
        scrim.multiKills = {{QStringLiteral("Rex"), 3}};
        scrim.teamKill = true;
        scrim.objective = true;
        // Just under ten minutes, so len<10m takes this demo, len=10m does not, and len:9:30 meets
        // it to the second.
        scrim.lengthMs = 9 * 60'000 + 30'000;
        scrim.recordedAt = localNoon(2024, 4, 1);
        scrim.indexed = true;
        search_.setDemo(1, u"oasis_scrim.dm_84", scrim);

        demo::DemoDetails details;
        details.known = true;
        details.map = QStringLiteral("oasis");
        // "Blaze" is in the server's name only, so the plain word finds this demo and player:blaze
        // does not.
        details.serverName = QStringLiteral("^2Blaze ^7Server");
        details.players = {{0, QStringLiteral("Someone"), 1}};
        details.firstServerTime = 1000;
        // The length is the difference of the two times, 10 minutes 30 seconds. Both len=10m and
        // len>10m find it: equality in minutes allows for the seconds left over, while the
        // comparison uses the full length.
        details.lastServerTime = 1000 + 10 * 60'000 + 30'000;
        // The very day the date rows ask for: after:2024-05-01 includes it, before:2024-05-01 does
        // not.
        details.recordedAt = localNoon(2024, 5, 1);
        search_.setDemo(2, u"unindexed.dm_84", store::searchFactsOf(details));

        // Unknown length and time are not taken as zero, so even len<=1h leaves this demo out.
        search_.setDemo(3, u"unknown.dm_84", store::DemoSearchFacts());
    }

    QList<int> found(const QString& text) const
    {
        const QBitArray matches = search_.match(search::parseSearchQuery(text));
        QList<int> items;
        for (qsizetype i = 0; i < matches.size(); ++i)
            if (matches.testBit(i))
                items.append(int(i));
        return items;
    }

    search::SearchTable search_;
};

TEST_F(SearchTableTest, FindsTheDemosThatMeetEveryTerm)
{
    // A highlight's number is a minimum: with best multi-kills of 4 and 3, multikill:2 finds both
    // demos and multikill:4 only the first. A player: term in the same query ties the highlight to
    // that player. Zoë is in both demos, but the multi-kills are Blaze's and Rex's, so "player:zoë
    // multikill" finds nothing. A plain word makes no such tie.
    const struct
    {
        const char* query;
        QList<int> demos;
    } cases[] = {
        {"", {0, 1, 2, 3}},
        // Plain words: name, map, server, players; case and colour codes ignored both ways.
        {"blaze", {0, 2}},
        {"BLAZE", {0, 2}},
        {"^1bla^2ze", {0, 2}},
        {"zoë", {0, 1}},
        {"scrim", {1}},
        {"oasis", {1, 2}},
        {"final_goldrush", {0}},
        // The extension every demo shares is not searched.
        {"dm", {}},
        {"84", {}},
        {"_", {0, 1}},
        {"\"mr x\"", {1}},
        {"xyz", {}},
        // One field each.
        {"map:oasis", {1, 2}},
        {"MAP:blaze", {}},
        {"player:blaze", {0}},
        {"player:\"mr x\"", {1}},
        {"player:someone", {2}},
        {"server:cup", {0}},
        {"mod:legacy", {1}},
        {"mod:etp", {0}},
        // What the kills tell, known of indexed demos only.
        {"kills:zoë", {1}},
        {"killed:zoë", {0}},
        {"kills:someone", {}},
        {"weapon:panzer", {0}},
        {"weapon:mp", {1}},
        {"tk", {1}},
        {"TK", {1}},
        // Highlights, of anyone or of the players named.
        {"multikill", {0, 1}},
        {"MULTIKILL:4", {0}},
        {"multikill:5", {}},
        {"multikill:2", {0, 1}},
        {"spree", {0}},
        {"spree:7", {}},
        {"player:rex multikill", {1}},
        {"player:zoë multikill", {}},
        {"player:blaze spree:6", {0}},
        {"oasis multikill", {1}},
        // What the game announced about objectives.
        {"dynamite", {0}},
        {"Objective", {0, 1}},
        {"oasis objective", {1}},
        {"oasis dynamite", {}},
        // Length and recording time.
        {"len>10m", {0, 2}},
        {"len<10m", {1}},
        {"len=10m", {2}},
        {"len:9:30", {1}},
        {"len>=20m", {0}},
        {"len<=1h", {0, 1, 2}},
        {"len>600s", {0, 2}},
        {"len>1h30m", {}},
        {"after:2024-05-01", {0, 2}},
        {"before:2024-05-01", {1}},
        {"after:2024-05", {0, 2}},
        {"before:2024", {}},
        // Combinations.
        {"oasis tk", {1}},
        {"map:oasis kills:rex", {1}},
        {"blaze len<10m", {}},
        {"zoë after:2024-06-01 weapon:panzer", {0}},
        // Unknown keys and unfinished conditions narrow nothing (the search says so).
        {"foo:bar", {0, 1, 2, 3}},
        {"mapp:oasis blaze", {0, 2}},
        {"len>", {0, 1, 2, 3}},
        {"map: after:soon", {0, 1, 2, 3}},
    };
    for (const auto& [query, demos] : cases)
        EXPECT_EQ(found(QString::fromUtf8(query)), demos) << query;
}

TEST_F(SearchTableTest, CountsTheIndexedDemosAndKeepsTheLatestFacts)
{
    EXPECT_EQ(search_.demoCount(), 4);
    EXPECT_EQ(search_.indexedCount(), 2);

    // The demo of which nothing was known is indexed: it is found by what it now tells.
    store::DemoSearchFacts facts;
    facts.map = QStringLiteral("radar");
    facts.players = {QStringLiteral("Blaze")};
    facts.killers = facts.players;
    facts.indexed = true;
    // Setting an item again replaces its facts, so the indexed count rises by one and no fifth
    // demo appears.
    search_.setDemo(3, u"unknown.dm_84", facts);
    EXPECT_EQ(search_.indexedCount(), 3);
    EXPECT_EQ(found("kills:blaze"), QList<int>({0, 3}));
    EXPECT_EQ(found("radar"), QList<int>({3}));
}

// An indexed demo's highlights are known by its players' names.
TEST(SearchFactsTest, KnowEachPlayersBestHighlights)
{
    demo::DemoEvents events;
    events.error = demo::DemoEventsError::None;
    events.players = {{0, QStringLiteral("^1Axe"), 1}, {1, QStringLiteral("Bob"), 2}};
    for (int i = 0; i < 6; ++i) {
        demo::DemoEvent kill;
        // The first four kills come at 1, 2, 3 and 4 seconds, the last two at 241 and 301. Only
        // the first four are close enough for a multi-kill, which gives 4, while all six count for
        // the spree because the killer never dies in between.
        kill.serverTime = 1000 + i * (i < 4 ? 1000 : 60'000);
        kill.kind = demo::DemoEventKind::Kill;
        kill.killer = 0;
        kill.victim = 1;
        events.events.append(kill);
    }
    store::DemoSearchFacts facts = store::searchFactsOf(demo::DemoDetails(), events);
    // The key is the name with its colour codes, as the player list has it, and Bob, who has no
    // kills, gets no entry.
    EXPECT_EQ(facts.multiKills, (QHash<QString, int>{{QStringLiteral("^1Axe"), 4}}));
    EXPECT_EQ(facts.sprees, (QHash<QString, int>{{QStringLiteral("^1Axe"), 6}}));
    EXPECT_FALSE(facts.objective);

    // Announcements: any tells of an objective, only those of dynamite of dynamite.
    demo::DemoEvent announced;
    announced.kind = demo::DemoEventKind::Announcement;
    announced.objective = demo::ObjectiveAction::Destroyed;
    events.events.append(announced);
    facts = store::searchFactsOf(demo::DemoDetails(), events);
    EXPECT_TRUE(facts.objective);
    EXPECT_FALSE(facts.dynamite);
    // The same announcement with another action: a defusing concerns dynamite, the destruction
    // above did not.
    events.events.last().objective = demo::ObjectiveAction::Defused;
    EXPECT_TRUE(store::searchFactsOf(demo::DemoDetails(), events).dynamite);
}

// A player whose name the recording never carried is searched as the panel names them: by
// their client.
TEST(SearchFactsTest, KnowANamelessPlayerByTheirClient)
{
    demo::DemoDetails details;
    details.known = true;
    details.players = {{0, QStringLiteral("Rec"), 1}, {3, QString(), 2}};
    demo::DemoEvents events;
    events.error = demo::DemoEventsError::None;
    // Client 3 is in both lists but appears once in the result. Client 5's name is only a colour
    // code, with nothing left to show, and so counts as no name.
    events.players = {{3, QString(), 2, 3, 0}, {5, QStringLiteral("^7"), 1, 0, 3}};
    for (int i = 0; i < 3; ++i) {
        demo::DemoEvent kill;
        kill.serverTime = 1000 + i * 1000;
        kill.kind = demo::DemoEventKind::Kill;
        kill.killer = 3;
        kill.victim = 5;
        events.events.append(kill);
    }
    const store::DemoSearchFacts facts = store::searchFactsOf(details, events);
    EXPECT_EQ(facts.players, QStringList({"Rec", "client 3", "client 5"}));
    EXPECT_EQ(facts.killers, QStringList({"client 3"}));
    EXPECT_EQ(facts.victims, QStringList({"client 5"}));
    EXPECT_EQ(facts.multiKills, (QHash<QString, int>{{QStringLiteral("client 3"), 3}}));
    search::SearchTable search;
    search.setDemo(0, u"bots.dm_71", facts);
    // The quotes keep "client 3" together as one name. Client 5 was only ever a victim, so kills:
    // must not find it.
    EXPECT_TRUE(search.match(search::parseSearchQuery(u"kills:\"client 3\"")).testBit(0));
    EXPECT_FALSE(search.match(search::parseSearchQuery(u"kills:\"client 5\"")).testBit(0));
}

TEST(SearchQueryTest, SaysWhichWordsItCouldNotRead)
{
    // Known keys without a usable value, such as len> or spree:0, and unknown keys made of
    // letters, such as foo:, are set aside. A key with a digit in it, as in 1:0 or x1:y, or a
    // quoted word is searched as text.
    const search::SearchQuery query =
        search::parseSearchQuery(u"len> after:yesterday map: ^7 multikill:many spree:0 foo:bar "
                                 u"mapp:oasis Tk:x oasis 1:0 \"a:b\" x1:y");
    // The ignored words are kept as typed and in their order, "Tk:x" with its capital.
    EXPECT_EQ(query.ignored, QStringList({"len>", "after:yesterday", "map:", "^7", "multikill:many",
                                          "spree:0", "foo:bar", "mapp:oasis", "Tk:x"}));
    // Other words with a colon are words of a demo's name.
    QStringList words;
    for (const search::SearchTerm& term : query.terms)
        words << term.text;
    EXPECT_EQ(words, QStringList({"oasis", "1:0", "a:b", "x1:y"}));
}

} // namespace
} // namespace krellix
