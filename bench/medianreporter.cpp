/*
 * Passes the runs on to the console's report, then keeps each benchmark's median under its
 * function name, which leaves out suffixes such as the repetition count.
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
        // The adjusted time is per iteration in the run's own unit; dividing by the multiplier
        // gives seconds: 2,500,000 ns / 1e9 * 1e3 = 2.5 ms.
        medians_[run.run_name.function_name] =
            run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e3;
    }
}

std::optional<double> MedianReporter::medianMilliseconds(const std::string& benchmark) const
{
    const auto found = medians_.find(benchmark);
    if (found == medians_.end())
        return std::nullopt;
    return found->second;
}

} // namespace krellix::bench
