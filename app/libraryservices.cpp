#include "app/libraryservices.h"

namespace krellix {

LibraryServices::LibraryServices(const QString& cacheFolder, LibraryReaders readers,
                                 QObject* parent)
    : QObject(parent), detailsLoader_(cacheFolder, std::move(readers.details)),
      // The finder tells its listings from its own thread; the indexer is reached from here.
      finder_([this](search::LibraryFinder::ListedDemos demos) {
          QMetaObject::invokeMethod(
              this,
              [this, demos = std::move(demos)]() mutable { indexer_.index(std::move(demos)); },
              Qt::QueuedConnection);
      }),
      // The indexer takes the details the loader read, and the loader keeps those the indexer
      // read first: a changed demo's details are read once.
      indexer_(cacheFolder, std::move(readers.events),
               // The source is shared: readers not waited for at the end never outlive it.
               [source = detailsLoader_.source()](const QByteArray& path, std::stop_token stop) {
                   const std::optional<demo::SharedDetails> details = source->detailsOf(path, stop);
                   return details ? demo::DemoDetails(**details) : demo::DemoDetails();
               })
{
    // The services go with the program: its end must not wait for readers at idle priority.
    indexer_.abandonReadings();
    indexer_.tellIndexed([this](const QByteArray& digest, const store::DemoSearchFacts& facts) {
        finder_.learnIndexed(digest, facts);
    });
    // The players are added up under the names joined, as the index keeps them.
    indexer_.tellJoins([this](const players::NameJoins& joins) { finder_.learnJoins(joins); });
    connect(&indexer_, &store::LibraryIndexer::demoIndexed, this,
            [this](const QByteArray& digest, const store::DemoSearchFacts& facts) {
                finder_.learnIndexed(digest, facts);
            });
    connect(&indexer_, &store::LibraryIndexer::outdated, this,
            [this](const QList<QByteArray>& digests) { finder_.forgetIndexed(digests); });
    // The search knows a demo's details until it is indexed. The loader reads the demos of the
    // listing last taken up: a new listing cancels the reading of the one before, and what was
    // read of that is never delivered.
    connect(&detailsLoader_, &store::DetailsLoader::detailsRead, this,
            [this](qint32 entry, const demo::SharedDetails& details) {
                finder_.learnDetails(listing_, entry, details);
            });
}

void LibraryServices::takeUpListing(const library::DemoLibrary& library)
{
    listing_ = library;
    finder_.takeUpListing(library);
    follower_.follow(library);
}

} // namespace krellix
