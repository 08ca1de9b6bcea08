#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>

namespace krellix::bench {

// The console's report, keeping each benchmark's median processor time over all of its
// repetitions for the ratios printed after the run.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override;

    // In milliseconds; none when the benchmark did not run or failed.
    std::optional<double> medianMilliseconds(const std::string& benchmark) const;
    // The same in wall-clock time, for work shared among threads.
    std::optional<double> medianWallMilliseconds(const std::string& benchmark) const;

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> wallMedians_;
};

} // namespace krellix::bench
