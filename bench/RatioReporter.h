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

    // A measured benchmark's CPU time against a fixed time, such as a frame of a timer: the work
    // of one thread, which a busy machine stretches in wall-clock time but not in CPU time.
    struct Budget
    {
        std::string measured;
        double seconds;
        double target; // the share of the budget must stay at or below this
    };

    explicit RatioReporter(std::vector<Ratio> ratiosToPrint,
                           std::vector<Budget> budgetsToPrint = {})
        : ratios(std::move(ratiosToPrint)), budgets(std::move(budgetsToPrint))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
        {
            const auto unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime() / unit;
            cpuSeconds[run.benchmark_name()] = run.GetAdjustedCPUTime() / unit;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& r : ratios)
            if (seconds.count(r.measured) != 0 && seconds.count(r.baseline) != 0)
                std::cout << r.measured << " / " << r.baseline << " = "
                          << seconds[r.measured] / seconds[r.baseline] << " (target at most "
                          << r.target << ")\n";
        for (const auto& b : budgets)
            if (cpuSeconds.count(b.measured) != 0)
                std::cout << b.measured << " CPU time / " << b.seconds * 1000.0
                          << " ms = " << cpuSeconds[b.measured] / b.seconds << " (target at most "
                          << b.target << ")\n";
    }

private:
    std::vector<Ratio> ratios;
    std::vector<Budget> budgets;
    std::map<std::string, double> seconds, cpuSeconds;
};

// main() for a benchmark program that prints the given ratios and shares of budgets.
inline int runWithRatios(int argc, char** argv, std::vector<RatioReporter::Ratio> ratios,
                         std::vector<RatioReporter::Budget> budgets = {})
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(ratios), std::move(budgets));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
