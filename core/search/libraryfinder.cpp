/*
 * A worker thread takes listings, details and player questions from a mailbox under jobMutex, and
 * keeps what find() needs under a second lock, mutex. Demos go by a number tied to the digest of
 * their path, so what is known of them outlives a new listing, while idOfEntry leads from the
 * current listing's entries to those numbers. Each listing is numbered when handed in, and find()
 * returns nothing until the latest one has been taken up. Facts from the index are written
 * directly on the caller's thread, and details read from demos pass through the worker.
 */
#include "core/search/libraryfinder.h"

#include "core/search/librarysearcher.h"

#include "core/library/pathdigest.h"
#include "core/platform/systemtext.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace krellix::search {

namespace {

// The window searches while a listing is taken up: the search is held only this many demos
// at a time.
constexpr qint32 DemosPerHold = 1024;

} // namespace

// Gives a new digest the next free number: the first gets 0, the second 1. Numbers are not given
// back, so they serve as indexes into digestOfId and detailsOfId. The caller must hold mutex.
qint32 LibraryFinder::Searcher::idOf(const QByteArray& digest)
{
    const auto found = idOfDigest.constFind(digest);
    if (found != idOfDigest.cend())
        return *found;
    const qint32 id = qint32(idOfDigest.size());
    idOfDigest.insert(digest, id);
    digestOfId.push_back(digest);
    return id;
}

void LibraryFinder::Searcher::run()
{
    for (;;) {
        std::optional<finder::Listing> listing;
        std::vector<finder::LearntDetails> learnt;
        std::optional<finder::PlayerQuestion> players, page, moments;
        {
            std::unique_lock lock(jobMutex);
            // The condition is tested before sleeping as well, so work posted while the thread was
            // busy is found without another wake-up.
            jobWake.wait(lock, [this] {
                return stop || job || !details.empty() || playersAsked || pageAsked || momentsAsked;
            });
            if (stop)
                return;
            // The mailbox is emptied in one go and worked on without jobMutex, so callers can post
            // more meanwhile. Only the newest unclaimed listing is kept, but details pile up until
            // they are fetched.
            listing = std::exchange(job, std::nullopt);
            learnt = std::exchange(details, {});
            players = std::exchange(playersAsked, std::nullopt);
            page = std::exchange(pageAsked, std::nullopt);
            moments = std::exchange(momentsAsked, std::nullopt);
        }
        // The listing goes first and the questions last, so that answers are worked out after the
        // listing and details fetched with them.
        if (listing)
            takeUp(std::move(*listing));
        learn(learnt);
        answer(std::move(players), std::move(page), std::move(moments));
    }
}

// Numbers the demos of a listing in batches, then publishes the result in one step. Until then
// find() has the old entry numbers to go by, never a half-filled set.
void LibraryFinder::Searcher::takeUp(finder::Listing listing)
{
    const library::DemoLibrary& library = listing.library;
    library::DemoLibrary earlier;
    std::vector<qint32> earlierIds;
    {
        std::lock_guard lock(mutex);
        earlier = listedLibrary;
        earlierIds = idOfEntry;
    }
    // Entry numbers of the earlier listing mean something here only if this library was scanned
    // from it; otherwise each demo is looked up by its digest.
    const bool takesOver = library.wasScannedFrom(earlier);

    // Entries that are not demos keep -1, which find() skips.
    std::vector<qint32> ids(size_t(library.size()), -1);
    ListedDemos demos;
    // Grown as it goes, the list of 200,000 demos would take half as much again.
    demos.reserve(std::count_if(library.entries().cbegin(), library.entries().cend(),
                                [](const library::LibraryEntry& entry) {
                                    return entry.kind == library::LibraryEntry::Kind::Demo;
                                }));
    // With 2,500 entries the holds cover 0 to 1023, 1024 to 2047 and 2048 to 2499; between them a
    // search can get the lock.
    for (qint32 first = 0; first < library.size(); first += DemosPerHold) {
        // Leaving here publishes nothing of this listing.
        if (stop)
            return;
        const qint32 end = std::min(first + DemosPerHold, library.size());
        // The paths and their digests outside the hold: they are what costs. A demo taken over
        // keeps its number and needs neither.
        const qsizetype firstDemo = demos.size();
        for (qint32 entry = first; entry < end; ++entry) {
            if (library.at(entry).kind != library::LibraryEntry::Kind::Demo)
                continue;
            const qint32 before = takesOver ? library.earlierEntryOf(entry) : -1;
            if (before >= 0 && earlierIds[size_t(before)] >= 0) {
                ids[size_t(entry)] = earlierIds[size_t(before)];
                // An empty place keeps `demos` in step with the entries; its empty path tells the
                // second pass that the demo was taken over.
                demos.append(store::LibraryIndexer::ListedDemo());
                continue;
            }
            QByteArray path = platform::encodeSystemText(library.filePath(entry));
            QByteArray digest = library::pathDigest(path);
            demos.append({std::move(path), std::move(digest)});
        }
        std::lock_guard lock(mutex);
        // Walks the same entries as the pass above and must skip the same ones, or paths and
        // digests would land on the wrong demos.
        qsizetype demo = firstDemo;
        for (qint32 entry = first; entry < end; ++entry) {
            if (library.at(entry).kind != library::LibraryEntry::Kind::Demo)
                continue;
            store::LibraryIndexer::ListedDemo& listed = demos[demo++];
            // Only the digest is filled in for a demo taken over. Its path stays empty for whoever
            // receives the list, and its name is already with the search.
            if (listed.path.isEmpty()) {
                listed.digest = digestOfId[size_t(ids[size_t(entry)])];
                continue;
            }
            const qint32 id = idOf(listed.digest);
            ids[size_t(entry)] = id;
            search.setName(id, library.name(entry));
        }
    }

    {
        std::lock_guard lock(mutex);
        listedLibrary = library;
        idOfEntry = std::move(ids);
        listedNumber = listing.number;
        // If listing 5 was handed in while 4 was being taken up, 4 is stored but not announced.
        // The queued call runs on the owner's thread, not under this lock.
        if (listedNumber == lastNumber)
            QMetaObject::invokeMethod(owner, &LibraryFinder::listed, Qt::QueuedConnection);
    }
    // Called on the worker thread with no lock held, also for a listing that has been overtaken.
    if (listedDemos)
        listedDemos(std::move(demos));
}

void LibraryFinder::Searcher::learn(const std::vector<finder::LearntDetails>& learnt)
{
    // Known by their paths, as the index knows them: a listing taken up meanwhile renumbers
    // the entries, not the demos.
    for (size_t first = 0; first < learnt.size(); first += DemosPerHold) {
        const size_t end = std::min(first + DemosPerHold, learnt.size());
        std::vector<QByteArray> digests;
        digests.reserve(end - first);
        for (size_t i = first; i < end; ++i)
            digests.push_back(library::pathDigest(
                platform::encodeSystemText(learnt[i].library.filePath(learnt[i].entry))));
        std::lock_guard lock(mutex);
        for (size_t i = first; i < end; ++i) {
            const qint32 id = idOf(digests[i - first]);
            // Grown only as details arrive, so it may be shorter than the range of numbers;
            // readers must check its size first.
            if (size_t(id) >= detailsOfId.size())
                detailsOfId.resize(size_t(id) + 1);
            // Kept even for an indexed demo, whose facts from the index take precedence:
            // forgetIndexed() falls back on these details.
            detailsOfId[size_t(id)] = learnt[i].details;
            if (!search.isIndexed(id))
                search.setFacts(id, store::searchFactsOf(*learnt[i].details));
        }
    }
    // Details that arrive after a listing was searched (a demo read again once a refresh
    // cancelled its reading) would otherwise wait for the next word typed.
    if (!learnt.empty())
        QMetaObject::invokeMethod(owner, &LibraryFinder::learnt, Qt::QueuedConnection);
}

// The callback and the owner are set before the thread starts, because the worker reads both
// without a lock.
LibraryFinder::LibraryFinder(std::function<void(ListedDemos)> listedDemos, QObject* parent)
    : QObject(parent), searcher_(std::make_shared<Searcher>())
{
    searcher_->listedDemos = std::move(listedDemos);
    searcher_->owner = this;
    searcher_->thread = std::jthread([searcher = searcher_.get()] { searcher->run(); });
}

LibraryFinder::~LibraryFinder()
{
    {
        // Set under jobMutex so that the change cannot fall between the worker's test of its
        // condition and its going to sleep, where the wake-up would be lost.
        std::lock_guard lock(searcher_->jobMutex);
        searcher_->stop = true;
    }
    searcher_->jobWake.notify_all();
    // The thread uses the searcher and this object through plain pointers, so it must have ended
    // before either goes.
    searcher_->thread.join();
}

void LibraryFinder::takeUpListing(const library::DemoLibrary& library)
{
    quint64 number = 0;
    {
        std::lock_guard lock(searcher_->mutex);
        // Raised before the job is posted, so isListed() turns false at once. The two locks are
        // taken one after the other, not nested.
        number = ++searcher_->lastNumber;
    }
    {
        std::lock_guard lock(searcher_->jobMutex);
        searcher_->job = finder::Listing{library, number};
    }
    searcher_->jobWake.notify_all();
}

bool LibraryFinder::isListed() const
{
    std::lock_guard lock(searcher_->mutex);
    return searcher_->listedNumber == searcher_->lastNumber;
}

// Works on the caller's thread and may number a demo that no listing has named yet; a later
// listing finds that number by the digest.
void LibraryFinder::learnIndexed(const QByteArray& digest, const store::DemoSearchFacts& facts)
{
    qint32 id = -1;
    {
        std::lock_guard lock(searcher_->mutex);
        id = searcher_->idOf(digest);
        searcher_->search.setFacts(id, facts);
    }
    // Done after mutex is released. A demo that is not indexed passes on no figures.
    searcher_->learnFigures({id,
                             facts.indexed ? std::optional(facts.figures) : std::nullopt,
                             {facts.map, facts.recordedAt, facts.firstServerTime, facts.lengthMs}});
}

void LibraryFinder::forgetIndexed(const QList<QByteArray>& digests)
{
    std::unique_lock lock(searcher_->mutex);
    std::vector<qint32> forgotten;
    for (const QByteArray& digest : digests) {
        const qint32 id = searcher_->idOf(digest);
        if (!searcher_->search.isIndexed(id))
            continue;
        const std::vector<demo::SharedDetails>& known = searcher_->detailsOfId;
        const demo::SharedDetails details = size_t(id) < known.size() ? known[size_t(id)] : nullptr;
        // Goes back to what the demo's own details tell, or to blank facts where none were learnt.
        searcher_->search.setFacts(id, details ? store::searchFactsOf(*details)
                                               : store::DemoSearchFacts());
        forgotten.push_back(id);
    }
    // The figures are withdrawn without the lock, from the numbers gathered under it.
    lock.unlock();
    for (const qint32 id : forgotten)
        searcher_->learnFigures({id, std::nullopt, {}});
}

void LibraryFinder::learnDetails(const library::DemoLibrary& library, qint32 entry,
                                 const demo::SharedDetails& details)
{
    if (!details || entry < 0 || entry >= library.size())
        return;
    {
        std::lock_guard lock(searcher_->jobMutex);
        // The library goes along with the entry, as the entry's number has a meaning only within
        // it.
        searcher_->details.push_back({library, entry, details});
    }
    searcher_->jobWake.notify_all();
}

// The search answers by demo number; the loop carries that over to the entries of the current
// listing, so bit n of a result is entry n.
LibraryMatches LibraryFinder::find(const SearchQuery& query) const
{
    std::lock_guard lock(searcher_->mutex);
    LibraryMatches matches;
    if (searcher_->listedNumber != searcher_->lastNumber)
        return matches;
    const QBitArray found = searcher_->search.match(query);
    const std::vector<qint32>& ids = searcher_->idOfEntry;
    matches.demos.resize(qsizetype(ids.size()));
    matches.unknown.resize(qsizetype(ids.size()));
    for (size_t entry = 0; entry < ids.size(); ++entry) {
        const qint32 id = ids[entry];
        if (id < 0)
            continue;
        ++matches.listed;
        if (!searcher_->search.isIndexed(id))
            ++matches.notIndexed;
        if (!searcher_->search.knowsFacts(id))
            matches.unknown.setBit(qsizetype(entry));
        // The answer may have fewer bits than there are numbers; a demo beyond its end counts as
        // not found.
        if (id < found.size() && found.testBit(id)) {
            matches.demos.setBit(qsizetype(entry));
            ++matches.found;
        }
    }
    return matches;
}

} // namespace krellix::search
