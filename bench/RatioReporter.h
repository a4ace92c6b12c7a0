#pragma once

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <string>
#include <vector>

// The usual table, then each measured benchmark as a ratio of its baseline from the same run,
// so the figures hold on a shared, noisy machine.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Ratio
    {
        std::string measured, baseline;
        double target; // the ratio must stay at or below this
    };

    explicit RatioReporter(std::vector<Ratio> ratiosToPrint) : ratios(std::move(ratiosToPrint)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& r : ratios)
            if (seconds.count(r.measured) != 0 && seconds.count(r.baseline) != 0)
                std::cout << r.measured << " / " << r.baseline << " = "
                          << seconds[r.measured] / seconds[r.baseline] << " (target at most "
                          << r.target << ")\n";
    }

private:
    std::vector<Ratio> ratios;
    std::map<std::string, double> seconds;
};

// main() for a benchmark program that prints the given ratios.
inline int runWithRatios(int argc, char** argv, std::vector<RatioReporter::Ratio> ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
