#include "core/cut/democutrunner.h"

#include "core/demo/democutter.h"
#include "core/library/cutfile.h"
#include "core/platform/systemtext.h"

#include <cerrno>

namespace krellix {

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

CutOutcome cutBesideDemo(const CutOrder& order, std::stop_token stop)
{
    using Result = CutOutcome::Result;
    const demo::DemoCut cut = demo::cutDemo(platform::encodeSystemText(order.demoPath),
                                            order.fromServerTime(), order.toServerTime(), stop);
    switch (cut.error) {
    case demo::CutError::None:
        break;
    case demo::CutError::NotARecording:
        return {Result::NotARecording, {}, {}};
    case demo::CutError::Damaged:
        return {Result::Damaged, {}, {}};
    case demo::CutError::EmptyRange:
        return {Result::Empty, {}, {}};
    case demo::CutError::Cancelled:
        return {Result::Cancelled, {}, {}};
    }
    // A file that takes the name between its choice and the write moves the cut on to the next.
    constexpr int Attempts = 3;
    int error = EEXIST;
    for (int attempt = 0; attempt < Attempts && error == EEXIST; ++attempt) {
        const QString path = library::cutNameFor(order.demoPath, qint32(order.range.fromMs),
                                                 qint32(order.range.toMs));
        if (library::writeNewFile(path, cut.recording, &error))
            return {Result::Written, path, {}};
    }
    return {Result::NotWritten, {}, qt_error_string(error)};
}

} // namespace krellix
