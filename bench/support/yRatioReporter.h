#pragma once

// Console output as usual, and the CPU time per iteration of every run kept by name, so
// that a benchmark program can print ratios of runs measured side by side in one go.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class yRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations > 0) m_cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // CPU time per iteration of every run that ran, by run name.
    const std::map<std::string, double>& Times() const { return m_cpu; }

private:
    std::map<std::string, double> m_cpu;  // run name -> CPU time per iteration
};
