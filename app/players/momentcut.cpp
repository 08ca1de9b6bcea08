/*
 * Works out a cut's range from a moment's server times, offers it in a dialog and returns the
 * order for what the user chose. Server times become times from the demo's start, rounded outwards
 * to whole seconds.
 */
#include "app/players/momentcut.h"

#include "core/demo/detailstexts.h"
#include "core/dialogs.h"

#include <QFileInfo>

#include <algorithm>

namespace krellix {

namespace {

// As long as the events panel's cut of chosen events runs on after the last.
constexpr qint64 CutTailMs = 2000;

} // namespace

std::optional<cut::CutOrder> askMomentCut(Dialogs& dialogs, const HeldTexts& texts,
                                          const players::LibraryMoment& moment,
                                          const QString& demoPath, qint64 leadMs)
{
    const qint64 start = moment.demoStart;
    // Rounds up, so 61,200 ms gives 62,000. A negative length becomes 0, which also keeps the
    // clamps below valid.
    const qint64 lengthMs = (std::max<qint64>(moment.demoLengthMs, 0) + 999) / 1000 * 1000;
    TimeRangeRequest request;
    request.title = productTitle(texts.itmCutTitle);
    request.prompt =
        texts.itmCutPrompt.arg(QFileInfo(demoPath).fileName(), demo::lengthText(lengthMs));
    request.fromLabel = texts.itmCutFrom;
    request.toLabel = texts.itmCutTo;
    request.lengthMs = lengthMs;
    // Rounds down: 60,700 ms into the demo becomes 60,000. A lead reaching before the demo's start
    // gives 0.
    request.fromMs =
        std::clamp<qint64>((moment.startServerTime - leadMs - start) / 1000 * 1000, 0, lengthMs);
    request.toMs = std::clamp<qint64>(
        (moment.endServerTime + CutTailMs - start + 999) / 1000 * 1000, 0, lengthMs);
    // Keeps at least a second to cut: if both ends were clamped to 62,000, the start moves to
    // 61,000.
    request.fromMs = std::min(request.fromMs, std::max<qint64>(0, request.toMs - 1000));
    const std::optional<cut::TimeRange> chosen = dialogs.chooseTimeRange(request);
    if (!chosen)
        return std::nullopt;
    return cut::CutOrder{.demoPath = demoPath, .demoStart = qint32(start), .range = *chosen};
}

} // namespace krellix
