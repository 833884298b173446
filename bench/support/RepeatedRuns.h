#pragma once

#include <functional>
#include <string>

#include <benchmark/benchmark.h>

namespace veyrun::bench {

// A benchmark repeated `repetitions` times on real time, in milliseconds, for median ratios.
benchmark::internal::Benchmark* registerRepeated(const std::string& name,
                                                 std::function<void(benchmark::State&)> function,
                                                 int repetitions);

// benchmark::Initialize with ours and the reference taking turns, so a neighbour's burst of load
// on this shared machine falls on both; a flag on the command line still overrides this.
void initializeInterleaved(int argc, char** argv);

}  // namespace veyrun::bench
