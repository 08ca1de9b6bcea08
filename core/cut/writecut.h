#pragma once

#include "core/cut/cutorder.h"

#include <stop_token>

namespace krellix::cut {

// Cuts the demo and writes the cut beside it, named after the stretch it holds: from its first
// snapshot to its last on the demo's own clock (library::cutNameFor), which is the stretch asked
// for as far as the demo holds it. A new file, never over an existing one, and nothing left
// behind when it fails; `stop` is checked as it goes.
CutOutcome cutBesideDemo(const CutOrder& order, std::stop_token stop = {});

// The same, written to `path` (a name the caller chose).
CutOutcome cutInto(const CutOrder& order, const QString& path, std::stop_token stop = {});

} // namespace krellix::cut
