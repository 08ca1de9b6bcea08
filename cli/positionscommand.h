#pragma once

namespace krellix {

// `krellix-demo positions FILE... [--every MS]`: prints, as one JSON line a file, where every
// player stood in each snapshot (or in one snapshot every MS milliseconds at most). The
// arguments as the system gave them; the exit status, as the other readings give it.
int runPositions(int argc, char** argv);

} // namespace krellix
