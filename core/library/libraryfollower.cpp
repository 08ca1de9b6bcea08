#include "core/library/libraryfollower.h"

#include "core/library/folderwatch.h"
#include "core/platform/systemtext.h"

#include <QFileInfo>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace krellix::library {

LibraryFollower::LibraryFollower(QObject* parent) : QObject(parent)
{
    notice_.setSingleShot(true);
    connect(&notice_, &QTimer::timeout, this, &LibraryFollower::changed);
}

LibraryFollower::~LibraryFollower() = default;

namespace {

// A watch of the folder that would hold a demo folder not there yet: the game makes it when
// it records its first demo.
std::shared_ptr<FolderWatch> watchForMissingFolder(const QString& folder)
{
    if (folder.isEmpty() || QFileInfo(folder).isDir())
        return nullptr;
    const QByteArray parent = platform::encodeSystemText(QFileInfo(folder).path());
    const int parentFd = ::open(parent.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return nullptr;
    auto watch = std::make_shared<FolderWatch>();
    const bool watched = watch->watch(parentFd) >= 0;
    ::close(parentFd);
    return watched ? watch : nullptr;
}

} // namespace

void LibraryFollower::follow(const DemoLibrary& library)
{
    notice_.stop();
    due_ = false;
    std::shared_ptr<FolderWatch> watch = library.folderWatch();
    if (!watch)
        watch = watchForMissingFolder(library.folder());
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

void LibraryFollower::postpone()
{
    if (due_)
        notice_.start(QuietMs);
}

void LibraryFollower::reportsArrived()
{
    // Reports of a file being written come with every write: they start nothing.
    if (!watch_->collect())
        return;
    if (!due_) {
        due_ = true;
        sinceFirstReport_.start();
    }
    // Each report puts the notice off, but never past the latest time.
    const qint64 left = LatestMs - sinceFirstReport_.elapsed();
    notice_.start(int(std::clamp<qint64>(left, 0, QuietMs)));
}

} // namespace krellix::library
