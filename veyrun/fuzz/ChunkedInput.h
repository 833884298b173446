#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QByteArrayView>

namespace veyrun::fuzz {

// Cuts a fuzzer's input into the steps of a received byte stream. Each step starts with a
// control byte b:
//   0xFF      the connection drops (the splitter is cleared);
//   0xFE k v  (k + 1) * 64 KiB bytes of value v arrive at once, so the size caps are reached
//             from short inputs; at most `fillerBudget` bytes per input;
//   other     the next b + 1 bytes (fewer at the end) arrive as one chunk.
class ChunkedInput {
 public:
  struct Step {
    bool clear = false;
    QByteArrayView bytes;  // empty for a clear
  };

  static constexpr qsizetype fillerUnit = 64 * 1024;
  static constexpr qint64 fillerBudget = 24 * 1024 * 1024;

  ChunkedInput(const std::uint8_t* data, std::size_t size)
      : rest(reinterpret_cast<const char*>(data), qsizetype(size)) {}

  std::optional<Step> next() {
    while (!rest.isEmpty()) {
      const auto control = static_cast<std::uint8_t>(rest.front());
      rest = rest.sliced(1);
      if (control == 0xFF) return Step{.clear = true, .bytes = {}};
      if (control == 0xFE) {
        if (rest.size() < 2) return std::nullopt;
        const qsizetype length = (static_cast<std::uint8_t>(rest[0]) + qsizetype{1}) * fillerUnit;
        const char value = rest[1];
        rest = rest.sliced(2);
        if (length > fillerLeft) continue;
        fillerLeft -= length;
        filler.fill(value, length);
        return Step{.clear = false, .bytes = QByteArrayView(filler)};
      }
      const QByteArrayView chunk = rest.first(std::min(qsizetype{control} + 1, rest.size()));
      rest = rest.sliced(chunk.size());
      return Step{.clear = false, .bytes = chunk};
    }
    return std::nullopt;
  }

 private:
  QByteArrayView rest;
  QByteArray filler;
  qint64 fillerLeft = fillerBudget;
};

}  // namespace veyrun::fuzz
