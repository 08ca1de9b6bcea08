#pragma once

#include "core/cut/cutorder.h"

#include <QObject>
#include <QThreadPool>

#include <stop_token>

namespace krellix::cut {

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

    // Starts the cut; false, doing nothing, while another one runs.
    bool start(const CutOrder& order);

signals:
    void finished(const krellix::cut::CutOrder& order, const krellix::cut::CutOutcome& outcome);

private:
    std::stop_source stop_;
    bool running_ = false;
    QThreadPool pool_; // last member: destroyed (and waited for) before everything it uses
};

} // namespace krellix::cut
