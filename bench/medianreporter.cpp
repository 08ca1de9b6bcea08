/*
 * Passes each batch of runs on to the console and keeps the medians from it, processor and wall
 * time side by side. The getters then look a benchmark up by name, so they are of use after the
 * run.
 */
#include "bench/medianreporter.h"

namespace krellix::bench {

void MedianReporter::ReportRuns(const std::vector<Run>& reports)
{
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        // A single repetition has no aggregate: its one time is the median.
        const bool median = run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median"
                                                              : run.repetitions == 1;
        if (!median || run.error_occurred)
            continue;
        const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
        // The adjusted time is per iteration in the run's own unit: 2,000,000 ns / 1e9 × 1e3 is 2
        // ms. The function name lacks suffixes such as "/repeats:9", so callers look up the plain
        // name.
        medians_[run.run_name.function_name] = run.GetAdjustedCPUTime() / unit * 1e3;
        wallMedians_[run.run_name.function_name] = run.GetAdjustedRealTime() / unit * 1e3;
    }
}

std::optional<double> MedianReporter::medianMilliseconds(const std::string& benchmark) const
{
    const auto found = medians_.find(benchmark);
    if (found == medians_.end())
        return std::nullopt;
    return found->second;
}

std::optional<double> MedianReporter::medianWallMilliseconds(const std::string& benchmark) const
{
    const auto found = wallMedians_.find(benchmark);
    if (found == wallMedians_.end())
        return std::nullopt;
    return found->second;
}

} // namespace krellix::bench
