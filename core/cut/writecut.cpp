#include "core/cut/writecut.h"

#include "core/demo/democutter.h"
#include "core/library/cutfile.h"
#include "core/platform/systemtext.h"

#include <cerrno>

namespace krellix::cut {

namespace {

using Result = CutOutcome::Result;

// What the cutter's error leaves of the cut: NotWritten while there is none, until it is.
Result resultOf(demo::CutError error)
{
    switch (error) {
    case demo::CutError::None:
        break;
    case demo::CutError::NotARecording:
        return Result::NotARecording;
    case demo::CutError::Damaged:
        return Result::Damaged;
    case demo::CutError::EmptyRange:
        return Result::Empty;
    case demo::CutError::Cancelled:
        return Result::Cancelled;
    }
    return Result::NotWritten;
}

// Cuts and writes the cut under the name `nameOf` gives it, never over an existing file; as
// many `attempts` as there are names to try when one is taken meanwhile.
template <typename NameOf>
CutOutcome writeCut(const CutOrder& order, std::stop_token stop, int attempts, NameOf nameOf)
{
    const bool replay = order.use == CutUse::Replay;
    const demo::DemoCut cut = demo::cutDemo(
        platform::encodeSystemText(order.demoPath), order.fromServerTime(), order.toServerTime(),
        stop, replay ? demo::CutMessages::Copied : demo::CutMessages::Rewritten);
    CutOutcome outcome;
    outcome.result = resultOf(cut.error);
    if (outcome.result != Result::NotWritten)
        return outcome;
    outcome.firstServerTime = cut.firstServerTime;
    outcome.lastServerTime = cut.lastServerTime;
    int error = EEXIST;
    for (int attempt = 0; attempt < attempts && error == EEXIST; ++attempt) {
        outcome.path = nameOf(cut);
        if (library::writeNewFile(outcome.path, cut.recording, &error,
                                  replay ? library::NewFile::Temporary : library::NewFile::Kept)) {
            outcome.result = Result::Written;
            outcome.bytes = cut.recording.size();
            return outcome;
        }
    }
    outcome.reason = qt_error_string(error);
    return outcome;
}

} // namespace

CutOutcome cutBesideDemo(const CutOrder& order, std::stop_token stop)
{
    // A file that takes the free name before the write moves the cut on to the next one.
    return writeCut(order, std::move(stop), 3, [&order](const demo::DemoCut& cut) {
        return library::cutNameFor(order.demoPath, cut.firstServerTime - order.demoStart,
                                   cut.lastServerTime - order.demoStart);
    });
}

CutOutcome cutInto(const CutOrder& order, const QString& path, std::stop_token stop)
{
    return writeCut(order, std::move(stop), 1, [&path](const demo::DemoCut&) { return path; });
}

} // namespace krellix::cut
