#include "core/library/libraryfollower.h"

#include "core/library/folderplacewatch.h"
#include "core/library/folderwatch.h"

#include <QSocketNotifier>

#include <algorithm>

namespace krellix::library {

LibraryFollower::LibraryFollower(QObject* parent) : QObject(parent)
{
    notice_.setSingleShot(true);
    connect(&notice_, &QTimer::timeout, this, &LibraryFollower::changed);
}

LibraryFollower::~LibraryFollower() = default;

void LibraryFollower::follow(const DemoLibrary& library)
{
    notice_.stop();
    due_ = false;
    followPlace(library.folder());
    std::shared_ptr<FolderWatch> watch = library.folderWatch();
    if (watch == watch_)
        return;
    // The notifier goes before the watch whose descriptor it polls.
    notifier_.reset();
    watch_ = std::move(watch);
    if (!watch_ || !*watch_)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(watch_->descriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &LibraryFollower::reportsArrived);
}

void LibraryFollower::followPlace(const QString& folder)
{
    // Kept while the place is the same, so that no report falls between two watches.
    if (place_ && place_->watches(folder))
        return;
    placeNotifier_.reset();
    place_.reset();
    if (folder.isEmpty())
        return;
    place_ = std::make_unique<FolderPlaceWatch>(folder);
    if (!*place_) {
        place_.reset();
        return;
    }
    placeNotifier_ = std::make_unique<QSocketNotifier>(place_->descriptor(), QSocketNotifier::Read);
    connect(placeNotifier_.get(), &QSocketNotifier::activated, this,
            &LibraryFollower::placeReportsArrived);
}

void LibraryFollower::postpone()
{
    if (due_)
        notice_.start(QuietMs);
}

void LibraryFollower::reportsArrived()
{
    // Reports of a file being written come with every write: they start nothing.
    if (watch_->collect())
        noticeDue();
}

void LibraryFollower::placeReportsArrived()
{
    if (place_->collect())
        noticeDue();
}

void LibraryFollower::noticeDue()
{
    if (!due_) {
        due_ = true;
        sinceFirstReport_.start();
    }
    // Each report puts the notice off, but never past the latest time.
    const qint64 left = LatestMs - sinceFirstReport_.elapsed();
    notice_.start(int(std::clamp<qint64>(left, 0, QuietMs)));
}

} // namespace krellix::library
