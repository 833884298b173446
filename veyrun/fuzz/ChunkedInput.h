#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <QByteArrayView>

namespace veyrun::fuzz {

// Cuts a fuzzer's input into the steps of a received byte stream. Each step starts with a
// control byte b: 0xFF drops the connection (the splitter is cleared); any other value makes
// the next b + 1 bytes (fewer at the end) arrive as one chunk.
class ChunkedInput {
 public:
  struct Step {
    bool clear = false;
    QByteArrayView bytes;  // empty for a clear
  };

  ChunkedInput(const std::uint8_t* data, std::size_t size)
      : rest(reinterpret_cast<const char*>(data), qsizetype(size)) {}

  std::optional<Step> next() {
    if (rest.isEmpty()) return std::nullopt;
    const auto control = static_cast<std::uint8_t>(rest.front());
    rest = rest.sliced(1);
    if (control == 0xFF) return Step{.clear = true, .bytes = {}};
    const QByteArrayView chunk = rest.first(std::min(qsizetype{control} + 1, rest.size()));
    rest = rest.sliced(chunk.size());
    return Step{.clear = false, .bytes = chunk};
  }

 private:
  QByteArrayView rest;
};

}  // namespace veyrun::fuzz
