/*
 * Registers repeated real-time benchmarks and starts the library with interleaving switched on.
 */
#include "RepeatedRuns.h"

#include <utility>
#include <vector>

namespace veyrun::bench {

benchmark::internal::Benchmark* registerRepeated(const std::string& name,
                                                 std::function<void(benchmark::State&)> function,
                                                 int repetitions) {
  return benchmark::RegisterBenchmark(name.c_str(), std::move(function))
      ->Repetitions(repetitions)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

void initializeInterleaved(int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Goes right after the program name, so the same flag given by the user comes later and wins.
  // The string must live until Initialize returns, since the list only holds pointers.
  arguments.insert(arguments.begin() + 1, interleave.data());
  int argumentCount = static_cast<int>(arguments.size());
  benchmark::Initialize(&argumentCount, arguments.data());
}

}  // namespace veyrun::bench
