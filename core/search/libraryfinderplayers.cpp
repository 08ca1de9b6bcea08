// The players of the library, as the finder adds them up on its thread.

#include "core/search/libraryfinder.h"
#include "core/search/librarysearcher.h"
#include "core/search/momentquery.h"

namespace krellix::search {

// Applies one demo's figures to the player table, or drops the demo when it comes without figures.
// Only an uncontended playersMutex leads to the table; otherwise the news is queued under
// waitingMutex and the caller returns at once.
void LibraryFinder::Searcher::learnFigures(finder::LearntFigures learnt)
{
    // The window's thread never waits for the players being added up: what it tells then
    // waits, with the rest told meanwhile, until they are.
    std::unique_lock players(playersMutex, std::try_to_lock);
    if (!players.owns_lock()) {
        std::lock_guard waiting(waitingMutex);
        waitingFigures.push_back(std::move(learnt));
        return;
    }
    // What was queued earlier goes in first, so that for a demo told twice the newer figures are
    // the ones applied last.
    learnWaitingFigures();
    if (learnt.figures)
        playerTable.setDemo(learnt.id, *learnt.figures, learnt.info);
    else
        playerTable.removeDemo(learnt.id);
    players.unlock();
    postChange();
}

// Swaps the queue out under waitingMutex, so that those telling more wait for the exchange alone,
// and then applies it in the order told. The locks nest as playersMutex, then waitingMutex;
// learnFigures() takes the second only when it failed to get the first.
void LibraryFinder::Searcher::learnWaitingFigures()
{
    std::vector<finder::LearntFigures> waiting;
    {
        std::lock_guard lock(waitingMutex);
        waiting = std::exchange(waitingFigures, {});
    }
    for (const finder::LearntFigures& learnt : waiting) {
        if (learnt.figures)
            playerTable.setDemo(learnt.id, *learnt.figures, learnt.info);
        else
            playerTable.removeDemo(learnt.id);
    }
    // What was told while an answer was added up is not in that answer.
    if (!waiting.empty())
        postChange();
}

// Tells the owner's thread that the players changed. The exchange lets through the first caller
// alone: 500 demos learnt before the window gets to its queue make one playersChanged().
void LibraryFinder::Searcher::postChange()
{
    // One notice waiting in the window's queue at a time, for any number of demos.
    if (changePosted.exchange(true))
        return;
    QMetaObject::invokeMethod(
        owner,
        [this] {
            // Cleared before the signal: a change told while its receivers run then posts a notice
            // of its own instead of being taken for part of this one.
            changePosted = false;
            emit owner->playersChanged();
        },
        Qt::QueuedConnection);
}

// The search also keeps demos of earlier listings, so its matches are cut down to the last one.
// With idOfEntry {-1, 4, 2} and matches 2 and 3, the result has bit 2 alone and entries[2] is 2.
// One lock covers it all, so that bits, entries and library belong to the same listing.
QBitArray LibraryFinder::Searcher::demosMeeting(const SearchQuery& query,
                                                std::vector<qint32>* entries,
                                                library::DemoLibrary* library)
{
    std::lock_guard lock(mutex);
    const QBitArray found = search.match(query);
    QBitArray listed(found.size());
    // Indexed by the demo's number, as the result is; -1 stays for those not in the result.
    if (entries)
        entries->assign(size_t(found.size()), -1);
    for (size_t entry = 0; entry < idOfEntry.size(); ++entry) {
        const qint32 id = idOfEntry[entry];
        // Folders have -1, and a number at or past the end of the matches has no bit to test.
        if (id < 0 || id >= found.size() || !found.testBit(id))
            continue;
        listed.setBit(id);
        if (entries)
            (*entries)[size_t(id)] = qint32(entry);
    }
    if (library)
        *library = listedLibrary;
    return listed;
}

// Answers the questions handed in, each in the same steps: the demos under the search's lock, the
// adding up under playersMutex once that lock is released, then a queued call that emits in the
// owner's thread.
void LibraryFinder::Searcher::answer(std::optional<finder::PlayerQuestion> players,
                                     std::optional<finder::PlayerQuestion> page,
                                     std::optional<finder::PlayerQuestion> moments)
{
    if (players) {
        const QBitArray demos = demosMeeting(players->query, nullptr, nullptr);
        QList<players::PlayerRecord> records;
        {
            std::lock_guard lock(playersMutex);
            records = playerTable.records(demos, joins);
            // Still under playersMutex, as learnWaitingFigures() requires, and after the answer is
            // taken, so that the notice it posts concerns news this answer lacks.
            learnWaitingFigures();
        }
        QMetaObject::invokeMethod(
            owner,
            [owner = owner, ticket = players->ticket, records = std::move(records)] {
                emit owner->playersFound(ticket, records);
            },
            Qt::QueuedConnection);
    }
    // Each moment is named by its demo's path in the demo folder: the listing's numbers change
    // with every listing, and the window finds a demo by its path.
    const auto placed = [](QList<players::LibraryMoment>& found, const std::vector<qint32>& entries,
                           const library::DemoLibrary& library) {
        // moment.demo is the demo's number in the search. The moments must come from the demos the
        // table was given, since their entries are the ones that are not -1.
        for (players::LibraryMoment& moment : found)
            moment.demoPath = library.relativePath(entries[size_t(moment.demo)]);
    };
    if (page) {
        std::vector<qint32> entries;
        library::DemoLibrary library;
        const QBitArray demos = demosMeeting(page->query, &entries, &library);
        std::optional<players::PlayerPage> found;
        {
            std::lock_guard lock(playersMutex);
            found = playerTable.page(page->name, demos, joins);
            learnWaitingFigures();
        }
        // Works on the copies from demosMeeting(), so no lock is needed. A player not found is
        // still answered, with an empty page under the ticket.
        if (found)
            placed(found->moments, entries, library);
        QMetaObject::invokeMethod(
            owner,
            [owner = owner, ticket = page->ticket, found = std::move(found)] {
                emit owner->playerPageFound(ticket, found);
            },
            Qt::QueuedConnection);
    }
    if (moments) {
        std::vector<qint32> entries;
        library::DemoLibrary library;
        const QBitArray demos = demosMeeting(moments->query, &entries, &library);
        players::MomentList found;
        {
            std::lock_guard lock(playersMutex);
            found = playerTable.moments(demos, momentFilterOf(moments->query), joins,
                                        moments->order, moments->most);
            learnWaitingFigures();
        }
        placed(found.moments, entries, library);
        QMetaObject::invokeMethod(
            owner,
            [owner = owner, ticket = moments->ticket, found = std::move(found)] {
                emit owner->momentsFound(ticket, found);
            },
            Qt::QueuedConnection);
    }
}

// Overwrites a question of this kind that still waits, whose ticket then gets no answer. The
// thread is woken after the lock is released, so that it need not wait for jobMutex again.
void LibraryFinder::askPlayers(quint64 ticket, const SearchQuery& query)
{
    {
        std::lock_guard lock(searcher_->jobMutex);
        searcher_->playersAsked = finder::PlayerQuestion{ticket, query, {}};
    }
    searcher_->jobWake.notify_all();
}

void LibraryFinder::askPlayerPage(quint64 ticket, const QString& name, const SearchQuery& query)
{
    {
        std::lock_guard lock(searcher_->jobMutex);
        searcher_->pageAsked = finder::PlayerQuestion{ticket, query, name};
    }
    searcher_->jobWake.notify_all();
}

void LibraryFinder::askMoments(quint64 ticket, const SearchQuery& query, players::MomentOrder order,
                               qsizetype most)
{
    {
        std::lock_guard lock(searcher_->jobMutex);
        searcher_->momentsAsked = finder::PlayerQuestion{ticket, query, {}, order, most};
    }
    searcher_->jobWake.notify_all();
}

// Changed under playersMutex, which answer() holds while it reads the joins, so one answer never
// mixes two sets. The signal is queued because the caller may be on another thread than the
// finder's owner.
void LibraryFinder::learnJoins(const players::NameJoins& joins)
{
    {
        std::lock_guard lock(searcher_->playersMutex);
        searcher_->joins = joins;
    }
    QMetaObject::invokeMethod(
        this, [this] { emit joinsChanged(); }, Qt::QueuedConnection);
}

} // namespace krellix::search
