#pragma once

// A drawn step of a program against the bare SQL it is compared with, timed
// in turns in every benchmark iteration, so that both see the same load of
// the machine; the program's time is the iteration's.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

class PairedTiming {
  public:
    // One pair: `program`, then `bare`.
    template <class Program, class Bare>
    void Run(benchmark::State& state, Program&& program, Bare&& bare) {
        QElapsedTimer timer;
        timer.start();
        program();
        const double programMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        timer.start();
        bare();
        const double bareMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(programMs / 1000);
        program_.push_back(programMs);
        bare_.push_back(bareMs);
        ratios_.push_back(programMs / bareMs);
    }

    double ProgramMedian() const { return Median(program_); }
    double BareMedian() const { return Median(bare_); }
    double RatioMedian() const { return Median(ratios_); }
    double RatioMin() const {
        return ratios_.empty() ? 0 : *std::min_element(ratios_.begin(), ratios_.end());
    }

    // The benchmark's counters bare_ms, ratio_median and ratio_min.
    void SetCounters(benchmark::State& state) const {
        state.counters["bare_ms"] = BareMedian();
        state.counters["ratio_median"] = RatioMedian();
        state.counters["ratio_min"] = RatioMin();
    }

  private:
    std::vector<double> program_;
    std::vector<double> bare_;
    std::vector<double> ratios_;
};
