/*
 * Turns the calling thread's return addresses into text with the backtrace functions of
 * execinfo.h, at most 64 frames deep, its own included.
 */
#include "tool/logger/Stacktrace.h"

#include <execinfo.h>

#include <array>
#include <cstdlib>
#include <memory>

#include <QStringList>

namespace streamhop {

// Never inlined, so that it has a frame of its own for skip + 1 to leave out: skip 2 starts at
// index 3.
[[gnu::noinline]] QString captureStacktrace(int skip) {
  std::array<void*, 64> frames{};
  const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  const std::unique_ptr<char*, decltype(&std::free)> symbols(
      ::backtrace_symbols(frames.data(), count), &std::free);
  if (!symbols) return {};
  QStringList lines;
  // One more than asked: this function's own frame.
  for (int i = skip + 1; i < count; ++i) lines << QString::fromLocal8Bit(symbols.get()[i]);
  return lines.join('\n');
}

}  // namespace streamhop
