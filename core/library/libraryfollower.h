#pragma once

#include "core/library/demolibrary.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace krellix::library {

class FolderPlaceWatch;
class FolderWatch;

// Tells when the disk no longer holds the library shown: the folder watch of the last listing
// reported a complete change. A burst of changes (an archive unpacked, a folder copied in)
// makes one notice, given once the reports have paused for a moment, and within a bounded
// time while they keep coming. A file still being written makes none until it is closed.
// The reports themselves stay with the watch, for the scan that the notice leads to.
class LibraryFollower : public QObject
{
    Q_OBJECT
public:
    // How long the reports must pause before the notice, and how long after the first report
    // the notice comes at the latest.
    static constexpr int QuietMs = 200;
    static constexpr int LatestMs = 3000;

    explicit LibraryFollower(QObject* parent = nullptr);
    ~LibraryFollower() override;

    // Follows the folders that `library`, the listing now shown, watches, and the place of its
    // demo folder: the folder made, removed, moved away or replaced by a link makes a notice
    // as a change inside it does. A notice still waiting is dropped: the listing is new.
    void follow(const DemoLibrary& library);
    // The notice could not be acted on (the user is answering a question): it comes again
    // after a moment, until the listing is taken up.
    void postpone();

signals:
    // The disk changed: a new listing may differ from the one followed.
    void changed();

private:
    void followPlace(const QString& folder);
    void reportsArrived();
    void placeReportsArrived();
    void noticeDue();

    std::shared_ptr<FolderWatch> watch_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // The place of the demo folder; its notifier, declared after it, goes first.
    std::unique_ptr<FolderPlaceWatch> place_;
    std::unique_ptr<QSocketNotifier> placeNotifier_;
    QTimer notice_;
    QElapsedTimer sinceFirstReport_;
    bool due_ = false;
};

} // namespace krellix::library
