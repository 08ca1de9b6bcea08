#pragma once

#include <string>
#include <vector>

namespace krellix::bench {

// A figure of /proc/self/status in megabytes: "VmHWM:" (the peak) or "VmRSS:" (now).
double residentMegabytes(const std::string& field);

// Runs this executable again with `arguments` and waits for it; true when it succeeded.
bool runAgain(std::vector<std::string> arguments);

} // namespace krellix::bench
