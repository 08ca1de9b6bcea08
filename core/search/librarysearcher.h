#pragma once

// What the library finder holds and does on its thread, for the files that make it.

#include "core/players/playertable.h"
#include "core/search/libraryfinder.h"

#include <QHash>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace krellix::search {

namespace finder {

struct Listing
{
    library::DemoLibrary library;
    quint64 number = 0;
};

// A demo's details, with the listing that numbers the demo.
struct LearntDetails
{
    library::DemoLibrary library;
    qint32 entry = -1;
    demo::SharedDetails details;
};

// What the index tells of a demo's players, by the demo's number; none when forgotten.
struct LearntFigures
{
    qint32 id = -1;
    std::optional<players::DemoFigures> figures;
    players::PlayerTable::DemoInfo info;
};

// A question about the players, of one of three kinds.
struct PlayerQuestion
{
    quint64 ticket = 0;
    SearchQuery query;
    QString name;                                               // a page's player
    players::MomentOrder order = players::MomentOrder::Biggest; // moments
    qsizetype most = 0;
};

} // namespace finder

struct LibraryFinder::Searcher
{
    std::function<void(ListedDemos)> listedDemos;
    LibraryFinder* owner = nullptr;

    // The search and what ties it to the listing.
    mutable std::mutex mutex;
    SearchTable search;
    QHash<QByteArray, qint32> idOfDigest;
    std::vector<QByteArray> digestOfId; // the same bytes, shared
    library::DemoLibrary listedLibrary; // the last listing taken up
    std::vector<qint32> idOfEntry;      // its demos' numbers in the search; -1 for folders
    quint64 listedNumber = 0;
    quint64 lastNumber = 0; // of the last listing handed to the finder
    // By number, the details last learnt: what tells the search of a demo whose indexed
    // facts were forgotten.
    std::vector<demo::SharedDetails> detailsOfId;

    // The work for the finder's thread: a listing to take up, details of demos to learn (the
    // window's thread only hands them over).
    std::mutex jobMutex;
    std::condition_variable jobWake;
    std::optional<finder::Listing> job;
    std::vector<finder::LearntDetails> details;
    std::atomic<bool> stop = false; // also ends a listing being taken up
    std::jthread thread;

    // The players of the demos, their own lock's: adding up a library's players on the
    // finder's thread never holds the search, nor what the index tells (see learnFigures()).
    std::mutex playersMutex;
    players::PlayerTable playerTable;
    players::NameJoins joins;
    // Told while the players were being added up: learnt once they are.
    std::mutex waitingMutex;
    std::vector<finder::LearntFigures> waitingFigures;
    std::atomic<bool> changePosted = false;
    // The questions not answered yet, under jobMutex: the last of each kind.
    std::optional<finder::PlayerQuestion> playersAsked, pageAsked, momentsAsked;

    qint32 idOf(const QByteArray& digest);
    void takeUp(finder::Listing listing);
    void learn(const std::vector<finder::LearntDetails>& learnt);
    void learnFigures(finder::LearntFigures learnt);
    void learnWaitingFigures(); // under playersMutex; tells of the change
    void postChange();
    // The demos of the last listing taken up that meet `query`, by number; and where each is,
    // by number, as its entry of that listing.
    QBitArray demosMeeting(const SearchQuery& query, std::vector<qint32>* entries,
                           library::DemoLibrary* library);
    void answer(std::optional<finder::PlayerQuestion> players,
                std::optional<finder::PlayerQuestion> page,
                std::optional<finder::PlayerQuestion> moments);
    void run();
};

} // namespace krellix::search
