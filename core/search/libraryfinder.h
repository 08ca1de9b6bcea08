#pragma once

#include "core/demo/demodetails.h"
#include "core/library/demolibrary.h"
#include "core/players/namejoins.h"
#include "core/players/playerrecord.h"
#include "core/search/searchtable.h"
#include "core/store/libraryindexer.h"

#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace krellix::search {

// What a search of the listed library found.
struct LibraryMatches
{
    QBitArray demos; // by the listing's entry: set for each demo that matches
    qint32 found = 0;
    qint32 listed = 0;     // the listing's demos
    qint32 notIndexed = 0; // of the listed demos, those whose kills are not known yet
    // By the listing's entry: set for each demo of which nothing but the name is known yet
    // (neither indexed nor its details read), which only its name can match.
    QBitArray unknown;
};

// The search box's knowledge of the library: every listed demo's name, what the index knows
// of it and, until it is indexed, its details. Each demo keeps one number in the search for
// as long as the program runs, whatever the listings; a new listing is taken up on a thread of
// its own (the paths of 200,000 demos take a while), with what an earlier listing knew
// carried over; the details of demos are learnt there too. Every other call comes from the
// window's thread, except learnIndexed().
class LibraryFinder : public QObject
{
    Q_OBJECT

public:
    using ListedDemos = QList<store::LibraryIndexer::ListedDemo>;
    // `listedDemos` is told, from the finder's thread, every listing's demos: each one's path's
    // digest, and its path unless the listing took it over unchanged from the one before.
    explicit LibraryFinder(std::function<void(ListedDemos demos)> listedDemos = {},
                           QObject* parent = nullptr);
    ~LibraryFinder() override;

    // Takes up a new listing; listed() tells when it is searchable.
    void takeUpListing(const library::DemoLibrary& library);
    // True once the last listing is searchable.
    bool isListed() const;

    // What the index knows of a demo, by its path's digest. Thread-safe: the index's
    // writer tells the demos it already holds.
    void learnIndexed(const QByteArray& digest, const store::DemoSearchFacts& facts);
    // What the index knew of these demos (by digest) is of files since replaced: they are
    // searched by their details again until indexed anew.
    void forgetIndexed(const QList<QByteArray>& digests);
    // The details of `library`'s `entry`, which tell the search until the demo is indexed;
    // learnt on the finder's thread.
    void learnDetails(const library::DemoLibrary& library, qint32 entry,
                      const demo::SharedDetails& details);

    // The demos of the last listing that meet `query`; nothing while it is not listed.
    LibraryMatches find(const SearchQuery& query) const;

    // The players of the library: what the index knows of the players of the demos of the last
    // listing taken up that meet `query`, added up under the names joined (see
    // players::PlayerTable), on the finder's thread; each answer comes with its `ticket`. A
    // question asked again before it was answered is answered once, the last time.
    void askPlayers(quint64 ticket, const SearchQuery& query);
    // The page of the player `name` names (written any way) over those demos.
    void askPlayerPage(quint64 ticket, const QString& name, const SearchQuery& query);
    // The moments of those demos that the query's words ask for (momentFilterOf()): the first
    // `most` in `order`.
    void askMoments(quint64 ticket, const SearchQuery& query, players::MomentOrder order,
                    qsizetype most);
    // The names joined, as the index keeps them. Thread-safe.
    void learnJoins(const players::NameJoins& joins);

signals:
    // The last listing is searchable.
    void listed();
    // Details were learnt since: a search may find more than it did.
    void learnt();
    void playersFound(quint64 ticket, const QList<krellix::players::PlayerRecord>& players);
    // None when the player is in none of the demos.
    void playerPageFound(quint64 ticket, const std::optional<krellix::players::PlayerPage>& page);
    // Each moment with its demo's path in the demo folder.
    void momentsFound(quint64 ticket, const krellix::players::MomentList& moments);
    // What the players add up to may have changed: demos were indexed or forgotten.
    void playersChanged();
    // The names joined changed.
    void joinsChanged();

private:
    // The search table and its thread, which takes up listings and what is learnt.
    struct Searcher;
    std::shared_ptr<Searcher> searcher_;
};

} // namespace krellix::search
