/*
 * Reads a storage medium's sizes and status from JSON and turns the sizes into display text or
 * DataSize values. The fields stay as the optional MB counts received, and one helper converts
 * them to bytes at each call, so an absent size is shown the same as 0 but still compares as
 * different.
 */
#include "slam/models/StorageStatus.h"

#include "slam/models/RecordText.h"
#include "utils/FormatterUtil.h"

namespace veyrun {
namespace {

// In floating point: MB × 1,048,576 overflows 32 bits from 2048 MB on, and a wild value would
// overflow 64.
double bytesOf(const std::optional<qint64>& megabytes) {
  // 512 MB gives 536,870,912.0; an absent size gives 0.0.
  return static_cast<double>(megabytes.value_or(0)) * 1048576.0;
}

}  // namespace

StorageStatus::StorageStatus(std::optional<qint64> totalSpace, std::optional<qint64> freeSpace,
                             std::optional<qint64> usedSpace, std::optional<qint64> status)
    : totalSpace(totalSpace), freeSpace(freeSpace), usedSpace(usedSpace), status(status) {}

RecordResult<StorageStatus> StorageStatus::map(const QJsonObject& json) {
  JsonReader in(json);
  const auto total = in.optionalInt("totalSpace");
  const auto free = in.optionalInt("freeSpace");
  const auto used = in.optionalInt("usedSpace");
  // Kept as received, with no check against 1.
  const auto ready = in.optionalInt("status");
  return in.finish(StorageStatus(total, free, used, ready));
}

QString StorageStatus::totalSpaceStr() const {
  return FormatterUtil::formatBytes(bytesOf(totalSpace));
}

QString StorageStatus::freeSpaceStr() const {
  return FormatterUtil::formatBytes(bytesOf(freeSpace));
}

QString StorageStatus::usedSpaceStr() const {
  return FormatterUtil::formatBytes(bytesOf(usedSpace));
}

DataSize StorageStatus::totalSpaceSize() const {
  return FormatterUtil::getSize(bytesOf(totalSpace));
}

DataSize StorageStatus::freeSpaceSize() const {
  return FormatterUtil::getSize(bytesOf(freeSpace));
}

QString StorageStatus::toString() const {
  using recordText::integer;
  // The four-argument arg fills all places in one pass. The trailing space is part of the text.
  return QStringLiteral("total:%1MB, free:%2MB, used:%3MB, status %4 ")
      .arg(integer(totalSpace), integer(freeSpace), integer(usedSpace), integer(status));
}

}  // namespace veyrun
