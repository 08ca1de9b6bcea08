#pragma once

#include "core/cut/cutorder.h"
#include "core/players/playerrecord.h"
#include "lang/languagekeys.h"

#include <optional>

namespace krellix {

class Dialogs;

// The cut of a moment of the library, asked as the events panel asks for the cut of a
// highlight: from the lead before its first kill (or announcement) to a little after its last,
// in whole seconds of the demo at `demoPath`, which the user may change. None when cancelled.
std::optional<cut::CutOrder> askMomentCut(Dialogs& dialogs, const HeldTexts& texts,
                                          const players::LibraryMoment& moment,
                                          const QString& demoPath, qint64 leadMs);

} // namespace krellix
