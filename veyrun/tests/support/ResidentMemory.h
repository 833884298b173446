#pragma once

#include <algorithm>

#include <QFile>
#include <QObject>
#include <QTimer>

#include "Sanitizers.h"

namespace veyrun::test {

// Whether resident memory shows what the process holds. A sanitizer keeps what is freed
// for a while (ASan's quarantine), so under one a memory bound cannot be checked.
inline constexpr bool residentMemoryShowsWhatIsHeld = !veyrun_test::sanitizedAllocator;

// This process's resident memory in bytes, from /proc; 0 when it cannot be read.
inline qint64 residentBytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) {
      return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
  }
  return 0;
}

// The most resident memory grew by since construction, sampled on the event loop (also
// the nested loop of an awaited task) every few milliseconds. What a peer makes the
// process hold is often freed when the peer goes, so the peak is what counts.
class ResidentPeak {
 public:
  ResidentPeak() : start(residentBytes()), peak(start) {
    QObject::connect(&sampler, &QTimer::timeout, [this] { sample(); });
    sampler.start(5);
  }
  [[nodiscard]] qint64 growth() {
    sample();
    return peak - start;
  }

 private:
  void sample() { peak = std::max(peak, residentBytes()); }

  qint64 start;
  qint64 peak;
  QTimer sampler;
};

}  // namespace veyrun::test
