#pragma once

namespace krellix {

// `krellix-demo cut FILE FROM TO [-o OUT]`: writes the part of FILE between the two times as a
// recording of its own, never over an existing file, and prints one JSON line about it. The
// arguments after "cut" as the system gave them; the exit status.
int runCut(int argc, char** argv);

} // namespace krellix
