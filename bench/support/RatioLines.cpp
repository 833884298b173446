/*
 * Turns the medians held by a RunRecorder into printed lines, going through printRatio whenever
 * there is a value.
 */
#include "RatioLines.h"

#include <iostream>

namespace veyrun::bench {

void printRatio(const RunRecorder& recorder, const std::string& ours, const std::string& reference,
                const std::string& kind) {
  if (const auto value = recorder.ratio(ours, reference)) {
    std::cout << "ratio " << ours << " / " << reference << " (" << kind << "): " << *value << '\n';
  }
}

void printRatioOrMissing(const RunRecorder& recorder, const std::string& ours,
                         const std::string& reference, const std::string& kind) {
  // Asks for the ratio first, because printRatio would stay silent without one.
  if (!recorder.ratio(ours, reference)) {
    std::cout << "ratio " << ours << " / " << reference << ": not measured\n";
    return;
  }
  printRatio(recorder, ours, reference, kind);
}

void printMatchingRatios(const RunRecorder& recorder, const std::string& kind) {
  const std::string prefix = "ours/";
  for (const std::string& name : recorder.names()) {
    // Accepts the prefix at position 0 only; "ours/list" is then paired with "reference/list".
    if (name.rfind(prefix, 0) != 0) continue;
    printRatio(recorder, name, "reference/" + name.substr(prefix.size()), kind);
  }
}

}  // namespace veyrun::bench
