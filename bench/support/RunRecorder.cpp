/*
 * Collects one number per successful run while passing the reports on to the console. The values
 * are grouped by name, and ratio divides the medians of two groups, so it is meant to be asked
 * after the runs have finished.
 */
#include "RunRecorder.h"

#include <algorithm>
#include <utility>

namespace veyrun::bench {

RunRecorder::RunRecorder(Key key, std::vector<std::string> rateCounters)
    : key(key), rateCounters(std::move(rateCounters)) {}

void RunRecorder::ReportRuns(const std::vector<Run>& reports) {
  // With repetitions the library also reports aggregates such as mean and median; they are skipped
  // so that they do not count as runs.
  for (const Run& run : reports) {
    // A failed run's numbers measure the failure, not the code.
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    const std::string name =
        key == Key::function ? run.run_name.function_name : run.benchmark_name();
    if (rateCounters.empty()) {
      values[name].push_back(run.GetAdjustedRealTime());
      continue;
    }
    for (const std::string& counter : rateCounters) {
      const auto rate = run.counters.find(counter);
      if (rate == run.counters.end()) continue;
      values[name].push_back(rate->second.value);
      // Stops at the first counter found, so a run adds at most one value, and none if it has no
      // listed counter.
      break;
    }
  }
  ConsoleReporter::ReportRuns(reports);
}

std::optional<double> RunRecorder::median(const std::string& name) const {
  const auto found = values.find(name);
  if (found == values.end() || found->second.empty()) return std::nullopt;
  std::vector<double> sorted = found->second;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t middle = sorted.size() / 2;
  // For 1, 2, 3 the result is 2; for 1, 2, 3, 4 it is 2.5.
  return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

std::optional<double> RunRecorder::ratio(const std::string& ours,
                                         const std::string& reference) const {
  const std::optional<double> a = median(ours);
  const std::optional<double> b = median(reference);
  if (!a || !b || *b <= 0) return std::nullopt;
  return *a / *b;
}

std::vector<std::string> RunRecorder::names() const {
  std::vector<std::string> out;
  for (const auto& [name, recorded] : values) {
    if (!recorded.empty()) out.push_back(name);
  }
  return out;
}

}  // namespace veyrun::bench
