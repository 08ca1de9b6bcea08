#include "core/cut/democutrunner.h"

#include "core/cut/writecut.h"

namespace krellix::cut {

DemoCutRunner::DemoCutRunner(QObject* parent) : QObject(parent)
{
    pool_.setMaxThreadCount(1);
}

DemoCutRunner::~DemoCutRunner()
{
    stop_.request_stop();
}

bool DemoCutRunner::start(const CutOrder& order)
{
    if (running_)
        return false;
    running_ = true;
    pool_.start([this, order, stop = stop_.get_token()] {
        const CutOutcome outcome = cutBesideDemo(order, stop);
        // Runs on the runner's thread, and not at all once the runner is gone.
        QMetaObject::invokeMethod(
            this,
            [this, order, outcome] {
                running_ = false;
                emit finished(order, outcome);
            },
            Qt::QueuedConnection);
    });
    return true;
}

} // namespace krellix::cut
