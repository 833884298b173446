#pragma once

#include <string>

#include "RunRecorder.h"

// The "ratio ..." lines that bench/run-all and the notes read.
namespace veyrun::bench {

// Two benchmarks whose ratio a program prints.
struct RatioPair {
  std::string ours;
  std::string reference;
};

// "ratio <ours> / <reference> (<kind>): <value>"; nothing when either was not measured.
void printRatio(const RunRecorder& recorder, const std::string& ours, const std::string& reference,
                const std::string& kind);

// As printRatio, but says "ratio <ours> / <reference>: not measured" instead of nothing.
void printRatioOrMissing(const RunRecorder& recorder, const std::string& ours,
                         const std::string& reference, const std::string& kind);

// printRatio for every "ours/<rest>" beside its "reference/<rest>".
void printMatchingRatios(const RunRecorder& recorder, const std::string& kind);

}  // namespace veyrun::bench
