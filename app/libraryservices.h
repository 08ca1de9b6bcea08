#pragma once

#include "core/cut/democutrunner.h"
#include "core/demo/demodetails.h"
#include "core/library/demolibrary.h"
#include "core/library/libraryfollower.h"
#include "core/search/libraryfinder.h"
#include "core/store/demoeventsloader.h"
#include "core/store/detailsloader.h"
#include "core/store/libraryindexer.h"

#include <QObject>

namespace krellix {

// How the library's services read recordings: the program's readers, or a test's.
struct LibraryReaders
{
    store::DetailsLoader::Reader details = demo::readDemoDetails;
    store::LibraryIndexer::EventsReader events = demo::readDemoEvents;
};

// The library's services, owned by the application and not by a widget: the details loader,
// the index's indexer, the finder that searches what both know, the reader of the events of
// the demo shown, the cutters of demos (one for the cuts the user keeps, one for a replay's,
// so that neither waits for the other) and the follower of the folder watch. Each runs on threads
// of its own; they are made and wired to each other here (what the loader and the indexer read
// goes to the finder), handed each listing here once, and ended here in order when the program
// ends. The window and its bars observe them through their signals.
class LibraryServices : public QObject
{
    Q_OBJECT

public:
    // `cacheFolder` holds the details cache and the library index.
    explicit LibraryServices(const QString& cacheFolder, LibraryReaders readers = {},
                             QObject* parent = nullptr);
    // The indexer first, whose threads tell the finder what the index holds; then the finder,
    // then the loaders (the members' reverse order).
    ~LibraryServices() override = default;

    store::DetailsLoader& detailsLoader() { return detailsLoader_; }
    store::LibraryIndexer& indexer() { return indexer_; }
    search::LibraryFinder& finder() { return finder_; }
    store::DemoEventsLoader& eventsLoader() { return eventsLoader_; }
    cut::DemoCutRunner& cutRunner() { return cutRunner_; }
    cut::DemoCutRunner& replayCutRunner() { return replayCutRunner_; }
    library::LibraryFollower& follower() { return follower_; }

    // The window shows a new listing: the finder takes it up and hands its demos to the
    // indexer, the follower follows its folders, and the details the loader reads from now on
    // are of its demos.
    void takeUpListing(const library::DemoLibrary& library);

private:
    library::DemoLibrary listing_; // the last taken up, which numbers the demos read
    library::LibraryFollower follower_;
    store::DetailsLoader detailsLoader_;
    store::DemoEventsLoader eventsLoader_;
    search::LibraryFinder finder_;
    store::LibraryIndexer indexer_;
    // First to go: a cut under way is stopped and leaves nothing.
    cut::DemoCutRunner replayCutRunner_;
    cut::DemoCutRunner cutRunner_;
};

} // namespace krellix
