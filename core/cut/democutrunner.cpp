/*
 * Runs cuts on a pool thread, one job at a time. Both start() overloads give run() a piece of work
 * and a report: the work gets a stop token, and its outcome returns as a queued call to the thread
 * the runner lives in, where the signal is emitted. running_ has no lock, so start() must be
 * called on that same thread.
 */
#include "core/cut/democutrunner.h"

#include "core/cut/writecut.h"

#include <QFile>

#include <utility>

namespace krellix::cut {

DemoCutRunner::DemoCutRunner(QObject* parent) : QObject(parent)
{
    pool_.setMaxThreadCount(1);
}

DemoCutRunner::~DemoCutRunner()
{
    stop_.request_stop();
}

template <typename Work, typename Report> bool DemoCutRunner::run(Work work, Report report)
{
    if (running_)
        return false;
    running_ = true;
    pool_.start([this, work, report, stop = stop_.get_token()] {
        const auto outcome = work(stop);
        // Runs on the runner's thread, and not at all once the runner is gone.
        QMetaObject::invokeMethod(
            this,
            [this, report, outcome] {
                // Cleared before the report, so that a slot on the signal can start the next cut
                // at once.
                running_ = false;
                report(outcome);
            },
            Qt::QueuedConnection);
    });
    return true;
}

bool DemoCutRunner::start(const CutOrder& order)
{
    return run([order](std::stop_token stop) { return cutBesideDemo(order, stop); },
               [this, order](const CutOutcome& outcome) { emit finished(order, outcome); });
}

bool DemoCutRunner::start(const QList<CutInto>& cuts)
{
    // The work below reads cuts[0] before it compares any count.
    if (cuts.isEmpty())
        return false;
    // The last cut made, and what became of it.
    const auto work = [cuts](std::stop_token stop) {
        // Ends by its return alone: with three cuts of which the second fails, `made` is 1 and the
        // file of cuts[0] is removed.
        for (qsizetype made = 0;; ++made) {
            const CutOutcome outcome = cutInto(cuts[made].order, cuts[made].path, stop);
            const bool written = outcome.result == CutOutcome::Result::Written;
            if (written && made + 1 < cuts.size())
                continue;
            // Cuts that play only together: none stays without the others.
            for (qsizetype before = 0; !written && before < made; ++before)
                QFile::remove(cuts[before].path);
            return std::pair(made, outcome);
        }
    };
    return run(work, [this, cuts](const std::pair<qsizetype, CutOutcome>& last) {
        emit cutsFinished(cuts[last.first], last.second);
    });
}

} // namespace krellix::cut
