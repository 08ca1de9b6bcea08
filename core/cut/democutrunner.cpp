#include "core/cut/democutrunner.h"

#include "core/cut/writecut.h"

#include <QFile>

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
        const CutOutcome outcome = work(stop);
        // Runs on the runner's thread, and not at all once the runner is gone.
        QMetaObject::invokeMethod(
            this,
            [this, report, outcome] {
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
    const auto work = [cuts](std::stop_token stop) {
        CutOutcome outcome;
        for (qsizetype made = 0; made < cuts.size(); ++made) {
            outcome = cutInto(cuts[made].order, cuts[made].path, stop);
            if (outcome.result == CutOutcome::Result::Written)
                continue;
            // Cuts that play only together: none stays without the others.
            for (qsizetype written = 0; written < made; ++written)
                QFile::remove(cuts[written].path);
            break;
        }
        return outcome;
    };
    return run(work, [this, cuts](const CutOutcome& outcome) { emit cutsFinished(cuts, outcome); });
}

} // namespace krellix::cut
