#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace veyrun::bench {

// Keeps the console output and remembers one value per successful run (every repetition), so
// that a program can print ours / reference when all its benchmarks are done.
class RunRecorder : public benchmark::ConsoleReporter {
 public:
  enum class Key {
    function,  // the name given to the benchmark, without arguments or options
    full,      // the name with its arguments and options, as the console table shows it
  };
  // rateCounters: the first of these counters a run has is its value; none: its real time per
  // iteration.
  explicit RunRecorder(Key key, std::vector<std::string> rateCounters = {});

  void ReportRuns(const std::vector<Run>& reports) override;

  // The median of a benchmark's recorded values; none when no run of it succeeded.
  [[nodiscard]] std::optional<double> median(const std::string& name) const;
  // ours / reference from the medians; none when either is missing or reference is not above 0.
  [[nodiscard]] std::optional<double> ratio(const std::string& ours,
                                            const std::string& reference) const;
  // Every benchmark with a recorded value, in name order.
  [[nodiscard]] std::vector<std::string> names() const;

 private:
  Key key;
  std::vector<std::string> rateCounters;
  std::map<std::string, std::vector<double>> values;
};

}  // namespace veyrun::bench
