/*
 * Reads system totals from meminfo and resident pages from statm, and converts both to units of
 * 1024 × 1024 bytes. The two files are handled apart, so one that does not open leaves the other's
 * figures intact.
 */
#include "ui/slam/ProcSystemMemory.h"

#include <unistd.h>

#include <QFile>
#include <QList>

namespace veyrun {
namespace {

constexpr double kibPerMib = 1024.0;

// A "Key:   1234 kB" line's value in megabytes.
std::optional<double> meminfoValue(const QList<QByteArray>& lines, const QByteArray& key) {
  for (const QByteArray& line : lines) {
    // The colon keeps a longer key with the same beginning from matching.
    if (!line.startsWith(key + ':')) continue;
    const QList<QByteArray> parts = line.mid(key.size() + 1).simplified().split(' ');
    bool ok = false;
    const double kib = parts.value(0).toDouble(&ok);
    if (ok && kib >= 0) return kib / kibPerMib;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

SystemMemoryReading ProcSystemMemory::read() {
  SystemMemoryReading reading;
  QFile meminfo(paths.meminfo);
  if (meminfo.open(QIODevice::ReadOnly)) {
    // Bounded: meminfo is a few kilobytes.
    const QList<QByteArray> lines = meminfo.read(64 * 1024).split('\n');
    reading.total = meminfoValue(lines, "MemTotal");
    reading.free = meminfoValue(lines, "MemAvailable");
  }
  QFile statm(paths.statm);
  if (statm.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> fields = statm.read(4096).simplified().split(' ');
    bool ok = false;
    // An absent field reads as an empty array and fails the parse. With 4096-byte pages, 25600
    // pages come to 100 MB.
    const double pages = fields.value(1).toDouble(&ok);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (ok && pages >= 0 && pageSize > 0) {
      reading.usedByApp = pages * static_cast<double>(pageSize) / (kibPerMib * kibPerMib);
    }
  }
  return reading;
}

}  // namespace veyrun
