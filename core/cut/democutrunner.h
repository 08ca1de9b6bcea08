#pragma once

#include "core/cut/cutorder.h"

#include <QList>
#include <QObject>
#include <QThreadPool>

#include <stop_token>

namespace krellix::cut {

// A cut into a file whose name was chosen beforehand.
struct CutInto
{
    CutOrder order;
    QString path;
};

// Cuts one demo at a time on a thread of its own (see cutBesideDemo), so that the window stays
// responsive over a long match; hands what became of it to the thread it lives in (the
// window's).
class DemoCutRunner : public QObject
{
    Q_OBJECT

public:
    explicit DemoCutRunner(QObject* parent = nullptr);
    // Stops a cut under way and waits for it: it leaves no file behind.
    ~DemoCutRunner() override;

    // Starts the cut beside the demo; false, doing nothing, while another one runs.
    bool start(const CutOrder& order);
    // Starts the cuts into their files, one after another: the first that is not written ends
    // them, and those written before it are removed again. False, doing nothing, while a cut
    // runs.
    bool start(const QList<CutInto>& cuts);

signals:
    void finished(const krellix::cut::CutOrder& order, const krellix::cut::CutOutcome& outcome);
    // The last cut made and what became of it: when it was written, so was every one.
    void cutsFinished(const krellix::cut::CutInto& last, const krellix::cut::CutOutcome& outcome);

private:
    // Runs `work` on the runner's thread and `report` with its outcome on the thread the runner
    // lives in.
    template <typename Work, typename Report> bool run(Work work, Report report);

    std::stop_source stop_;
    bool running_ = false;
    QThreadPool pool_; // last member: destroyed (and waited for) before everything it uses
};

} // namespace krellix::cut
